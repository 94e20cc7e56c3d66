// A quit signal while the desktop setter hangs ends the setter, and what it
// started, along with the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

using ChildEndTest = ClientFixture;

TEST_F(ChildEndTest, AQuitSignalWhileTheSetterHangsEndsTheSetterToo) {
    start_service();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP");
        save_mode("none");  // the round before left its choice saved
        TempDir pids;
        const auto setter_pid = pids.path() / "setter";
        const auto helper_pid = pids.path() / "helper";
        // An osascript that waits for ever (a permission prompt nobody answers) with a helper of its own.
        FakePrograms hanging("osascript", "sleep 60 &\necho $! > " + shell_quote(helper_pid.string()) + "\necho $$ > " +
                                              shell_quote(setter_pid.string()) + "\nexec sleep 60");
        ClientOptions opts = options();
        opts.path = hanging.dir().string() + ":" + opts.path;
        ClientProcess client(opts);
        ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
        ASSERT_TRUE(client.send_line("daily_china"));
        const pid_t setter = wait_for_pid(setter_pid);
        const pid_t helper = wait_for_pid(helper_pid);
        ASSERT_GT(setter, 0) << client.stderr_text();
        ASSERT_GT(helper, 0) << client.stderr_text();

        client.send_signal(signal);
        const auto exit = client.wait_for_exit(5s);
        ASSERT_TRUE(exit) << "still running after the signal";
        EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
        EXPECT_TRUE(gone_within(setter, 2s)) << "the setter outlived the program";
        EXPECT_TRUE(gone_within(helper, 2s)) << "what the setter started outlived the program";
        ::kill(setter, SIGKILL);  // whatever happened, leave nothing behind
        ::kill(helper, SIGKILL);
    }
}

}  // namespace
}  // namespace ombrel::testing
