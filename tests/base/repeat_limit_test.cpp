#include "base/repeat_limit.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

using namespace std::chrono_literals;

TEST(RepeatLimitTest, LetsOneThroughAMinuteAndCountsTheOnesHeldBack) {
    RepeatLimit limit;
    const auto start = RepeatLimit::Clock::time_point{} + 1h;
    unsigned long left_out = 99;
    ASSERT_TRUE(limit.admit(start, left_out));
    EXPECT_EQ(left_out, 0u);
    // Eighty a second for twenty seconds, as a watcher that keeps changing owner causes them.
    for (int i = 1; i <= 1600; ++i) EXPECT_FALSE(limit.admit(start + i * 12500us, left_out)) << i;
    EXPECT_FALSE(limit.admit(start + 59s, left_out));
    ASSERT_TRUE(limit.admit(start + 60s, left_out));
    EXPECT_EQ(left_out, 1601u);
    // The minute runs from the last line let through.
    EXPECT_FALSE(limit.admit(start + 119s, left_out));
    ASSERT_TRUE(limit.admit(start + 121s, left_out));
    EXPECT_EQ(left_out, 1u);
    // Each kind has a limit of its own.
    RepeatLimit other;
    EXPECT_TRUE(other.admit(start + 121s, left_out));
}

}  // namespace
}  // namespace ombrel
