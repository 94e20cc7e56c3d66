#include "shell/quit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace ombrel {
namespace {

// Holds the calling thread as a stalled service would, until the process ends,
// while another thread sends it `signal` as kill(1) would.
void wait_for_ever_and_receive(int signal) {
    std::thread([signal] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), signal);
    }).detach();
    int fds[2];
    if (::pipe(fds) != 0) return;
    char byte;
    while (::read(fds[0], &byte, 1) != 0) {
    }
    std::fputs("the wait ended\n", stderr);
}

using QuitSignalsDeathTest = ::testing::Test;

// Start-up, the set-up step or a command may hold a thread for as long as a
// service likes; SIGINT, SIGTERM and SIGHUP must still end the process at once, with 0.
TEST_F(QuitSignalsDeathTest, EndWithStatusZeroWhileAThreadIsBusy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        EXPECT_EXIT(
            {
                shell::install_quit_signals();
                std::thread busy([signal] { wait_for_ever_and_receive(signal); });
                busy.join();
            },
            ::testing::ExitedWithCode(0), "^$");
    }
}

}  // namespace
}  // namespace ombrel
