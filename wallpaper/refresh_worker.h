#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "platform/host_system.h"
#include "state/refresh_mode.h"

namespace ombrel {

inline constexpr std::chrono::seconds REFRESH_INTERVAL{600};

// How a worker pauses between its updates. A pause is measured in the time that passes,
// sleep included, and looked at every clock_check of awake time (what a thread's timed
// wait counts): a machine that slept at least kSleepAfterWhichToCatchUp since the last
// look has just woken, and the picture may be a day old.
struct WorkerPause {
    static constexpr std::chrono::seconds kClockCheck{60};
    static constexpr std::chrono::seconds kSleepAfterWhichToCatchUp{30};

    template <class Rep, class Period>
    WorkerPause(std::chrono::duration<Rep, Period> pause)  // NOLINT: a duration is a pause
        : interval(std::chrono::duration_cast<std::chrono::milliseconds>(pause)) {}

    std::chrono::milliseconds interval;
    std::chrono::milliseconds clock_check = kClockCheck;
    // The machine's clocks; tests put in a sleep that never happened.
    std::function<platform::MachineClocks()> read_clocks = platform::read_machine_clocks;
};

// The refresh of one feed: an update every interval after the last, however it was asked
// for. Plain state with no thread of its own: its owner (the feed's owner in tray_app/)
// looks at it on its thread with the clocks it read, updates when due() says so, and
// waits wait() before it looks again.
class RefreshWorker {
public:
    RefreshWorker(RefreshMode mode, WorkerPause pause, const platform::MachineClocks& now)
        : mode_(mode), pause_(std::move(pause)), last_look_(now), next_update_(now.passed + pause_.interval) {}

    RefreshMode mode() const { return mode_; }
    const WorkerPause& pause() const { return pause_; }

    // Looked at with the clocks reading `now`: true when the machine slept at least
    // kSleepAfterWhichToCatchUp since the last look, which is a wake like the system's own.
    bool slept_since_last_look(const platform::MachineClocks& now);

    // Whether the cycle's update is due at `now`: an interval has passed since the last update.
    bool due(const platform::MachineClocks& now) const { return now.passed >= next_update_; }

    // An update of the feed ended at `now` (whatever asked for it, whatever its outcome): the
    // next is an interval later.
    void updated(const platform::MachineClocks& now) { next_update_ = now.passed + pause_.interval; }

    // How long to wait, in awake time, before the next look: the time left to the update, at
    // most clock_check, so a sleep is found soon after the wake.
    std::chrono::milliseconds wait(const platform::MachineClocks& now) const;

private:
    RefreshMode mode_;
    WorkerPause pause_;
    platform::MachineClocks last_look_;
    std::chrono::nanoseconds next_update_;
};

}  // namespace ombrel
