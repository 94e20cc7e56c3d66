#include <gtest/gtest.h>

#include <pthread.h>

#include <climits>

#include "platform/stack_thread.h"

namespace ombrel::platform {
namespace {

TEST(StackThread, RunsTheTaskOnAThreadWithTheRequestedStackAndWaitsForIt) {
    constexpr std::size_t kEightMiB = 8388608;
    std::size_t seen_stack = 0;
    pthread_t seen_thread{};
    const auto ran = run_on_thread_with_stack(kEightMiB, [&] {
        seen_thread = ::pthread_self();
        pthread_attr_t attr;
        if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
            ::pthread_attr_getstacksize(&attr, &seen_stack);
            ::pthread_attr_destroy(&attr);
        }
    });
    ASSERT_TRUE(ran.ok()) << ran.error();
    EXPECT_FALSE(::pthread_equal(seen_thread, ::pthread_self()));
    EXPECT_GE(seen_stack, kEightMiB);
}

TEST(StackThread, ImpossibleStackIsTheSystemsErrorAndTheTaskDoesNotRun) {
    bool ran_task = false;
    const auto ran = run_on_thread_with_stack(1, [&] { ran_task = true; });
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error(), "Invalid argument");
    EXPECT_FALSE(ran_task);
}

}  // namespace
}  // namespace ombrel::platform
