#include "desktop/opener_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "desktop/launcher_run.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

using namespace std::chrono_literals;

void fail_if_late(const AppError& error) { ADD_FAILURE() << "late failure: " << error.message; }

// A launcher script that records its arguments and where its standard streams go.
std::string recording_launcher(const testing::TempDir& dir, int status) {
    const auto script = dir.path() / "launcher";
    testing::write_file(script,
                        "#!/bin/sh\n"
                        "in=other; out=other; err=other\n"
                        "if [ /dev/fd/0 -ef /dev/null ]; then in=/dev/null; fi\n"
                        "if [ /dev/fd/1 -ef /dev/null ]; then out=/dev/null; fi\n"
                        "if [ /dev/fd/2 -ef /dev/null ]; then err=/dev/null; fi\n"
                        "printf '%s\\n' \"$#\" \"$1\" \"$in\" \"$out\" \"$err\" > \"" +
                            (dir.path() / "record").string() +
                            "\"\n"
                            "echo noise; echo noise >&2\n"
                            "exit " +
                            std::to_string(status) + "\n");
    ::chmod(script.c_str(), 0755);
    return script.string();
}

TEST(OpenWebsite, PassesExactlyTheUrlWithEveryStreamOnTheNullDevice) {
    testing::TempDir dir;
    const auto done = open_url_with(recording_launcher(dir, 0), "https://wallpaper.example", fail_if_late);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(testing::read_file(dir.path() / "record"),
              "1\nhttps://wallpaper.example\n/dev/null\n/dev/null\n/dev/null\n");
}

TEST(OpenWebsite, FailureTexts) {
    testing::TempDir dir;
    const auto failed = open_url_with(recording_launcher(dir, 3), "https://wallpaper.example", fail_if_late);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Launcher failed with exit status: 3");

    const auto missing =
        open_url_with((dir.path() / "no-such-launcher").string(), "https://wallpaper.example", fail_if_late);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

// A launcher that runs the browser in the foreground must not hold the command:
// still running after the verdict time counts as launched, and a failure that
// comes later is reported then, with the same text.
TEST(OpenWebsite, ALauncherThatStaysCountsAsLaunchedAndALateFailureIsReported) {
    testing::FakePrograms fake;
    const auto staying = fake.add("staying", "exec sleep 8");
    const auto begin = std::chrono::steady_clock::now();
    const Status launched = open_url_with(staying.string(), "https://wallpaper.example", fail_if_late);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(launched.ok()) << launched.error();
    EXPECT_GE(took, kLauncherVerdictTime);
    EXPECT_LT(took, kLauncherVerdictTime + 2s);
    EXPECT_LE(kLauncherVerdictTime, 5s);
    EXPECT_GE(kLauncherVerdictTime, 1s);  // room for a launcher that hands on and ends

    const auto late_failing = fake.add("late-failing", "sleep 1\nexit 5");
    std::promise<std::string> late;
    const Status answered = run_launcher(
        late_failing.string(), {"https://wallpaper.example"},
        [&late](const AppError& error) { late.set_value(error.message); }, 200ms);
    EXPECT_TRUE(answered.ok()) << answered.error();
    auto reported = late.get_future();
    ASSERT_EQ(reported.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reported.get(), "Launcher failed with exit status: 5");

    // A late success says nothing.
    const auto late_ok = fake.add("late-ok", "sleep 0.5");
    EXPECT_TRUE(run_launcher(late_ok.string(), {}, fail_if_late, 100ms).ok());
    std::this_thread::sleep_for(1500ms);
}

}  // namespace
}  // namespace ombrel::desktop
