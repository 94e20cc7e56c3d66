#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "shell/sni/retry_schedule.h"

namespace ombrel::shell::sni {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RetrySchedule, DoublesFromAQuarterSecondFiveTimesAMinuteThenStartsAgain) {
    RetrySchedule schedule;
    const auto start = RetrySchedule::Clock::now();
    auto now = start;
    for (const int expected : {250, 500, 1000, 2000, 4000}) {
        EXPECT_EQ(schedule.next_delay(now), RetrySchedule::Clock::duration(milliseconds(expected)));
        now += seconds(1);
    }
    EXPECT_EQ(schedule.next_delay(now), std::nullopt);
    EXPECT_EQ(schedule.next_delay(start + seconds(59)), std::nullopt);

    // A minute after the first try the bound is lifted, from the first delay again.
    EXPECT_EQ(schedule.next_delay(start + seconds(60)), RetrySchedule::Clock::duration(milliseconds(250)));
    EXPECT_EQ(schedule.next_delay(start + seconds(61)), RetrySchedule::Clock::duration(milliseconds(500)));
    schedule.reset();
    EXPECT_EQ(schedule.next_delay(start + seconds(62)), RetrySchedule::Clock::duration(milliseconds(250)));
}

}  // namespace
}  // namespace ombrel::shell::sni
