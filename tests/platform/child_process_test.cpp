#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "platform/this_process.h"
#include "tests/support/fake_program.h"

namespace ombrel::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakePrograms;
using testing::gone_within;
using testing::process_gone;
using testing::wait_for_pid;

ProcessOptions capture_both(std::string program, std::vector<std::string> args = {}) {
    ProcessOptions options;
    options.program = std::move(program);
    options.args = std::move(args);
    options.stdout_to = ChildStream::capture;
    options.stderr_to = ChildStream::capture;
    // Keeps a broken implementation from hanging the suite.
    options.time_limit = 30s;
    return options;
}

TEST(RunProcess, PassesArgumentsVerbatimAndCapturesEachStream) {
    FakePrograms fake("echoer",
                      "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                      "printf 'to err\\n' >&2\n"
                      "exit 3");
    const auto result = run_process(capture_both("echoer", {"-e", "a \"b\" \\c $HOME;", ""}));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().end, ProcessOutcome::End::exited);
    EXPECT_EQ(result.value().code, 3);
    EXPECT_FALSE(result.value().success());
    EXPECT_EQ(result.value().stdout_bytes, "[-e][a \"b\" \\c $HOME;][]");
    EXPECT_EQ(result.value().stderr_bytes, "to err\n");
}

TEST(RunProcess, StdinIsNullAndUncapturedStreamsAreDiscarded) {
    FakePrograms fake("reader", "if read line; then echo got-input >&2; else echo eof >&2; fi\necho dropped");
    ProcessOptions options = capture_both("reader");
    options.stdout_to = ChildStream::null_device;
    const auto result = run_process(options);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().success());
    EXPECT_EQ(result.value().stdout_bytes, "");
    EXPECT_EQ(result.value().stderr_bytes, "eof\n");
}

TEST(RunProcess, ReportsSignalDeath) {
    FakePrograms fake("victim", "kill -9 $$");
    const auto result = run_process(capture_both("victim"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().end, ProcessOutcome::End::signaled);
    EXPECT_EQ(result.value().code, SIGKILL);
    EXPECT_EQ(describe_outcome(result.value()), "signal: 9 (SIGKILL)");
}

TEST(RunProcess, StartFailuresCarryTheSystemTextOnly) {
    testing::TempDir empty;
    testing::ScopedEnv path("PATH", empty.path().string());
    const auto missing = run_process(capture_both("no-such-program-here"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");

    testing::write_file(empty.path() / "plain", "not a program");
    const auto not_executable = run_process(capture_both((empty.path() / "plain").string()));
    ASSERT_FALSE(not_executable.ok());
    EXPECT_EQ(not_executable.error(), "Permission denied");
}

TEST(RunProcess, ChildStartsWithDefaultSignalsEvenWhenTheCallerBlocksOrIgnoresThem) {
    FakePrograms fake("selfterm", "kill -TERM $$\nsleep 5\nexit 0");
    sigset_t block, saved_mask;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &saved_mask), 0);
    struct sigaction ignore {
    }, saved_action{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved_action);

    const auto result = run_process(capture_both("selfterm"));

    sigaction(SIGPIPE, &saved_action, nullptr);
    pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().end, ProcessOutcome::End::signaled);
    EXPECT_EQ(result.value().code, SIGTERM);
}

TEST(RunProcess, TimeLimitKillsAndReapsTheChild) {
    FakePrograms fake("sleeper", "echo started\nexec sleep 30");
    ProcessOptions options = capture_both("sleeper");
    options.time_limit = 300ms;
    const auto begin = std::chrono::steady_clock::now();
    const auto result = run_process(options);
    const auto took = std::chrono::steady_clock::now() - begin;
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().end, ProcessOutcome::End::timed_out);
    EXPECT_EQ(result.value().stdout_bytes, "started\n");
    EXPECT_EQ(describe_outcome(result.value()), "timed out");
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 10s);
}

TEST(RunProcess, TimeLimitAlsoAppliesWhenNothingIsCaptured) {
    FakePrograms fake("sleeper", "exec sleep 30");
    ProcessOptions options;
    options.program = "sleeper";
    options.time_limit = 200ms;
    const auto begin = std::chrono::steady_clock::now();
    const auto result = run_process(options);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().end, ProcessOutcome::End::timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

TEST(RunProcess, FullPipesOnBothStreamsDoNotDeadlock) {
    // Each stream gets well over a pipe buffer; reading one at a time would stall.
    FakePrograms fake("flood",
                      "head -c 1500000 /dev/zero | tr '\\0' o &\n"
                      "head -c 1600000 /dev/zero | tr '\\0' e >&2\n"
                      "wait");
    const auto result = run_process(capture_both("flood"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().success());
    EXPECT_TRUE(result.value().stdout_bytes == std::string(kCapturedBytesKept, 'o'))
        << result.value().stdout_bytes.size() << " bytes";
    EXPECT_TRUE(result.value().stderr_bytes == std::string(kCapturedBytesKept, 'e'))
        << result.value().stderr_bytes.size() << " bytes";
}

// A setter that prints for ever must not grow the program's memory: each stream
// keeps its last 64 KiB, and what came before is read and dropped.
TEST(RunProcess, CapturedOutputKeepsOnlyTheLastBytes) {
    FakePrograms fake("chatty",
                      "{ head -c 6000000 /dev/zero | tr '\\0' o; printf 'out-end'; } &\n"
                      "head -c 5000000 /dev/zero | tr '\\0' e >&2\n"
                      "printf 'err-end' >&2\n"
                      "wait");
    const auto result = run_process(capture_both("chatty"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().success());
    // Compared whole, but reported by size: a failure must not print megabytes.
    EXPECT_TRUE(result.value().stdout_bytes == std::string(kCapturedBytesKept - 7, 'o') + "out-end")
        << result.value().stdout_bytes.size() << " bytes";
    EXPECT_TRUE(result.value().stderr_bytes == std::string(kCapturedBytesKept - 7, 'e') + "err-end")
        << result.value().stderr_bytes.size() << " bytes";

    // Output shorter than the bound is kept whole, even when the child never ends.
    FakePrograms endless("endless", "printf 'first\\n' >&2\nexec yes");
    ProcessOptions options = capture_both("endless");
    options.time_limit = 500ms;
    const auto stopped = run_process(options);
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_EQ(stopped.value().end, ProcessOutcome::End::timed_out);
    EXPECT_EQ(stopped.value().stderr_bytes, "first\n");
    EXPECT_EQ(stopped.value().stdout_bytes.size(), kCapturedBytesKept);
    EXPECT_EQ(stopped.value().stdout_bytes.find_first_not_of("y\n"), std::string::npos);
}

// libcurl's sockets, among others, are open without close-on-exec; a child
// (the setter, a browser) must not inherit them.
TEST(RunProcess, ChildHasOnlyTheStandardDescriptors) {
    const int inheritable = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inheritable, 3);
    // One more at 9, the highest descriptor a POSIX shell can name.
    ASSERT_EQ(::dup2(inheritable, 9), 9);
    for (const ChildStream stderr_to : {ChildStream::capture, ChildStream::null_device}) {
        // The shell tries each descriptor it can name in a subshell (no /proc on macOS).
        ProcessOptions options = capture_both(
            "sh", {"-c", "for fd in 0 1 2 3 4 5 6 7 8 9; do if (: <&$fd) 2>/dev/null; then echo $fd; fi; done"});
        options.stderr_to = stderr_to;
        const auto result = run_process(options);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(result.value().success()) << result.value().stderr_bytes;
        EXPECT_EQ(result.value().stdout_bytes, "0\n1\n2\n");
    }
    ::close(9);
    ::close(inheritable);
}

TEST(RunProcess, GrandchildHoldingThePipeDoesNotKeepUsWaiting) {
    FakePrograms fake("forker", "sleep 20 &\necho done");
    ProcessOptions options = capture_both("forker");
    options.time_limit.reset();
    const auto begin = std::chrono::steady_clock::now();
    const auto result = run_process(options);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().success());
    EXPECT_EQ(result.value().stdout_bytes, "done\n");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

TEST(RunProcess, TheTimeLimitEndsWhatTheChildStartedToo) {
    testing::TempDir dir;
    const auto grandchild_file = dir.path() / "grandchild";
    FakePrograms fake("spawner",
                      "sleep 30 &\necho $! > " + testing::shell_quote(grandchild_file.string()) + "\nexec sleep 30");
    ProcessOptions options = capture_both("spawner");
    options.time_limit = 500ms;
    const auto result = run_process(options);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().end, ProcessOutcome::End::timed_out);
    const pid_t grandchild = wait_for_pid(grandchild_file);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(gone_within(grandchild, 5s)) << "pid " << grandchild;
}

TEST(StartDetached, AnEndWithinTheVerdictTimeIsTheAnswer) {
    FakePrograms fake("launcher", "exit 3");
    const auto begin = std::chrono::steady_clock::now();
    const auto result = start_detached("launcher", {}, 10s, [](const ProcessOutcome&) { ADD_FAILURE() << "late"; });
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_TRUE(result.value().has_value());
    EXPECT_EQ(describe_outcome(*result.value()), "exit status: 3");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);  // the answer, not the verdict time

    const auto missing = start_detached("/nonexistent/launcher", {}, 1s, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(StartDetached, ALauncherStillRunningIsLeftAndItsEndReportedLater) {
    FakePrograms fake("launcher", "sleep 1\nexit 4");
    std::promise<std::string> late;
    const auto begin = std::chrono::steady_clock::now();
    const auto result =
        start_detached("launcher", {"https://example.invalid"}, 200ms,
                       [&late](const ProcessOutcome& outcome) { late.set_value(describe_outcome(outcome)); });
    const auto waited = std::chrono::steady_clock::now() - begin;
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_FALSE(result.value().has_value());
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 1s);
    auto reported = late.get_future();
    ASSERT_EQ(reported.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reported.get(), "exit status: 4");
}

// What end_child_processes does, checked in a child process of the test: it
// refuses every later start, so it cannot run in the test process itself.
std::string end_children_and_report() {
    testing::TempDir dir;
    const auto pid_file = dir.path() / "child";
    const auto grandchild_file = dir.path() / "grandchild";
    const auto launcher_file = dir.path() / "launcher";
    FakePrograms fake;
    fake.add("hanging-setter", "sleep 30 &\necho $! > " + testing::shell_quote(grandchild_file.string()) +
                                   "\necho $$ > " + testing::shell_quote(pid_file.string()) + "\nexec sleep 30");
    fake.add("launcher", "echo $$ > " + testing::shell_quote(launcher_file.string()) + "\nexec sleep 30");

    auto setter = std::async(std::launch::async, [] { return run_process(capture_both("hanging-setter")); });
    const auto launched = start_detached("launcher", {}, 100ms, {});
    const pid_t child = wait_for_pid(pid_file);
    const pid_t grandchild = wait_for_pid(grandchild_file);
    const pid_t launcher = wait_for_pid(launcher_file);
    if (child == 0 || grandchild == 0 || launcher == 0) return "the children did not start";
    if (!launched.ok() || launched.value().has_value()) return "the launcher did not stay";

    end_child_processes();

    std::ostringstream problems;
    if (setter.wait_for(5s) != std::future_status::ready) return "run_process still waits for its child";
    const auto outcome = setter.get();
    if (!outcome.ok() || describe_outcome(outcome.value()) != "signal: 9 (SIGKILL)")
        problems << "the setter ended otherwise: "
                 << (outcome.ok() ? describe_outcome(outcome.value()) : outcome.error()) << "\n";
    if (!gone_within(grandchild, 5s)) problems << "what the setter started still runs\n";
    if (process_gone(launcher)) problems << "the detached launcher was ended\n";
    ::kill(-launcher, SIGKILL);

    const auto later = run_process(capture_both("true"));
    if (later.ok() || later.error() != "Operation canceled") problems << "a later start was not refused\n";
    end_child_processes();  // a second call (a signal during the exit) is harmless
    return problems.str();
}

TEST(EndChildProcessesDeathTest, KillsRunningChildrenWithTheirGroupsAndSparesTheLauncher) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string problems = end_children_and_report();
            std::fputs(problems.c_str(), stderr);
            std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DescribeOutcome, RendersEachKindOfEnd) {
    struct Case {
        ProcessOutcome outcome;
        std::string text;
    };
    const Case cases[] = {
        {{ProcessOutcome::End::exited, 3, false, "", ""}, "exit status: 3"},
        {{ProcessOutcome::End::exited, 0, false, "", ""}, "exit status: 0"},
        {{ProcessOutcome::End::signaled, SIGKILL, false, "", ""}, "signal: 9 (SIGKILL)"},
        {{ProcessOutcome::End::signaled, SIGSEGV, true, "", ""}, "signal: 11 (SIGSEGV) (core dumped)"},
        {{ProcessOutcome::End::signaled, 64, false, "", ""}, "signal: 64"},
        {{ProcessOutcome::End::timed_out, 0, false, "", ""}, "timed out"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_outcome(c.outcome), c.text);
}

}  // namespace
}  // namespace ombrel::platform
