#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/fake_program.h"

namespace ombrel::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakePrograms;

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
    if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd here";
    const int inheritable = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inheritable, 3);
    for (const ChildStream stderr_to : {ChildStream::capture, ChildStream::null_device}) {
        // The shell lists its own descriptors through ls; `true` keeps it from exec-ing ls.
        ProcessOptions options = capture_both("sh", {"-c", "ls /proc/$$/fd; true"});
        options.stderr_to = stderr_to;
        const auto result = run_process(options);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(result.value().success()) << result.value().stderr_bytes;
        EXPECT_EQ(result.value().stdout_bytes, "0\n1\n2\n");
    }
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
