#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/this_process.h"

namespace ombrel::platform {
namespace {

bool is_null_device(int fd) {
    struct stat fd_stat {};
    struct stat null_stat {};
    return ::fstat(fd, &fd_stat) == 0 && ::stat("/dev/null", &null_stat) == 0 && S_ISCHR(fd_stat.st_mode) &&
           fd_stat.st_rdev == null_stat.st_rdev;
}

// Runs in a child: closes the given standard streams, reopens them and reports
// through the exit status whether each closed one is now the null device and
// the open ones are untouched.
[[noreturn]] void check_reopen(bool close_in, bool close_out, bool close_err) {
    struct stat before {};
    ::fstat(STDERR_FILENO, &before);
    if (close_in) ::close(STDIN_FILENO);
    if (close_out) ::close(STDOUT_FILENO);
    if (close_err) ::close(STDERR_FILENO);
    reopen_closed_std_streams();
    bool ok = true;
    const bool closed[3] = {close_in, close_out, close_err};
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) ok = false;
        if (closed[fd] && !is_null_device(fd)) ok = false;
    }
    if (!close_err) {
        struct stat after {};
        ::fstat(STDERR_FILENO, &after);
        ok = ok && after.st_ino == before.st_ino && after.st_dev == before.st_dev;
    }
    ::_exit(ok ? 0 : 1);
}

TEST(StdStreamsDeathTest, ClosedStreamsAreReopenedOnTheNullDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_reopen(true, true, true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(check_reopen(false, true, false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(check_reopen(true, false, true), ::testing::ExitedWithCode(0), "");
}

TEST(StdStreamsDeathTest, WritingToAGoneReaderFailsInsteadOfKillingTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto write_to_gone_reader = [] {
        ignore_sigpipe();
        int fds[2];
        if (::pipe(fds) != 0) ::_exit(2);
        ::close(fds[0]);
        const ssize_t n = ::write(fds[1], "x", 1);
        ::_exit(n < 0 && errno == EPIPE ? 0 : 1);
    };
    EXPECT_EXIT(write_to_gone_reader(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ombrel::platform
