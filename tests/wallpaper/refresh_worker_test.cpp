#include "wallpaper/refresh_worker.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using platform::MachineClocks;

// Clocks that read `awake` of time awake and `passed` of time passed, sleep included.
MachineClocks at(std::chrono::nanoseconds awake, std::chrono::nanoseconds passed) { return {awake, passed}; }
MachineClocks awake_at(std::chrono::nanoseconds t) { return {t, t}; }

TEST(RefreshWorker, TheFirstUpdateComesOneIntervalAfterTheStartThenOneIntervalAfterEachUpdate) {
    RefreshWorker worker(RefreshMode::global, 600s, awake_at(1h));
    EXPECT_EQ(worker.mode(), RefreshMode::global);
    EXPECT_FALSE(worker.due(awake_at(1h)));
    EXPECT_FALSE(worker.due(awake_at(1h + 599s)));
    EXPECT_TRUE(worker.due(awake_at(1h + 600s)));

    // Whatever asked for it (a wake, the network, a retry): the cycle counts from the last update.
    worker.updated(awake_at(1h + 300s));
    EXPECT_FALSE(worker.due(awake_at(1h + 600s)));
    EXPECT_TRUE(worker.due(awake_at(1h + 900s)));
}

TEST(RefreshWorker, ItIsLookedAtAtLeastEveryClockCheckAndWhenTheUpdateIsDue) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds since_start;
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {
        {"just started", 0s, 60s},
        {"nine minutes in", 9min, 60s},
        {"twenty seconds left", 580s, 20s},
        {"a part of a millisecond left, rounded up", 600s - 100us, 1ms},
        {"due", 600s, 0ms},
        {"overdue", 2h, 0ms},
    };
    const RefreshWorker worker(RefreshMode::china, 600s, awake_at(0s));
    for (const Case& c : cases) EXPECT_EQ(worker.wait(awake_at(c.since_start)), c.wait) << c.name;
}

// The cycle and the check for a sleep count the time that passed, so a night asleep is the
// night it was: the update is due at once, and the sleep is a wake.
TEST(RefreshWorker, ANightAsleepMakesTheUpdateDueAndCountsAsAWakeOnce) {
    struct Case {
        const char* name;
        MachineClocks look;
        bool slept;
        bool due;
    };
    const Case cases[] = {
        {"a minute awake", at(1min, 1min), false, false},
        {"a short nap", at(2min, 2min + 5s), false, false},
        {"a night, 30 s awake before the next look", at(2min + 30s, 8h), true, true},
        {"the next look after it", at(3min + 30s, 8h + 1min), false, true},
    };
    RefreshWorker worker(RefreshMode::global, 600s, at(0s, 0s));
    for (const Case& c : cases) {
        EXPECT_EQ(worker.slept_since_last_look(c.look), c.slept) << c.name;
        EXPECT_EQ(worker.due(c.look), c.due) << c.name;
    }
}

}  // namespace
}  // namespace ombrel
