#include "shell/end_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using testing::process_gone;

pid_t read_pid(const std::filesystem::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    return in >> pid ? pid : 0;
}

using EndProcessDeathTest = ::testing::Test;

// What a tray's 退出 does: the setter a command is still waiting for ends with the program.
TEST_F(EndProcessDeathTest, EndsTheRunningChildProcessesWithTheProgram) {
    // Forked without exec, so the child writes where this process reads.
    GTEST_FLAG_SET(death_test_style, "fast");
    testing::TempDir dir;
    const auto pid_file = dir.path() / "setter";
    testing::FakePrograms fake("hanging-setter", "echo $$ > " + testing::shell_quote(pid_file.string() + ".part") +
                                                     "\nmv " + testing::shell_quote(pid_file.string() + ".part") + " " +
                                                     testing::shell_quote(pid_file.string()) + "\nexec sleep 30");
    EXPECT_EXIT(
        {
            std::thread([] {
                platform::ProcessOptions options;
                options.program = "hanging-setter";
                (void)platform::run_process(options);
            }).detach();
            while (read_pid(pid_file) == 0) std::this_thread::sleep_for(10ms);
            shell::end_process(3);
        },
        ::testing::ExitedWithCode(3), "");
    const pid_t setter = read_pid(pid_file);
    ASSERT_GT(setter, 0);
    const auto give_up = std::chrono::steady_clock::now() + 2s;
    while (!process_gone(setter) && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(process_gone(setter)) << "the setter outlived the program";
    ::kill(setter, SIGKILL);
}

}  // namespace
}  // namespace ombrel
