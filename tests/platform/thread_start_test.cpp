#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include "platform/this_process.h"

namespace ombrel::platform {
namespace {

sigset_t mask_of_this_thread() {
    sigset_t mask;
    sigemptyset(&mask);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

void set_blocked(int signal, bool blocked) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &one, nullptr);
}

// A started thread never takes a quit signal, and its starter's own mask comes back as it was:
// what the starter blocked itself stays blocked, the rest open.
TEST(StartThread, TheThreadHoldsOffTheQuitSignalsAndTheStarterKeepsItsOwnMask) {
    struct Case {
        bool hup_blocked_before;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        for (const int signal : {SIGINT, SIGTERM}) set_blocked(signal, false);
        set_blocked(SIGHUP, c.hup_blocked_before);

        sigset_t in_thread;
        sigemptyset(&in_thread);
        start_thread([&in_thread] { in_thread = mask_of_this_thread(); }).join();

        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            EXPECT_EQ(sigismember(&in_thread, signal), 1) << "signal " << signal << ", row " << c.hup_blocked_before;
        const sigset_t after = mask_of_this_thread();
        EXPECT_EQ(sigismember(&after, SIGINT), 0);
        EXPECT_EQ(sigismember(&after, SIGTERM), 0);
        EXPECT_EQ(sigismember(&after, SIGHUP), c.hup_blocked_before ? 1 : 0);
    }
    set_blocked(SIGHUP, false);
}

}  // namespace
}  // namespace ombrel::platform
