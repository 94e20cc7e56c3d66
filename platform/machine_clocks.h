#pragma once

#include <chrono>

namespace ombrel::platform {

// The machine's two clocks, read together: the time it has been awake, which stops
// while it sleeps, and the time that has passed, sleep included.
struct MachineClocks {
    std::chrono::nanoseconds awake{0};
    std::chrono::nanoseconds passed{0};
};

// Linux: CLOCK_MONOTONIC and CLOCK_BOOTTIME; macOS: mach_absolute_time and
// mach_continuous_time; Windows: QueryUnbiasedInterruptTime and GetTickCount64.
MachineClocks read_machine_clocks();

// How long the machine slept between two readings (about: the clocks are read one after the other).
inline std::chrono::nanoseconds slept_between(const MachineClocks& earlier, const MachineClocks& later) {
    return (later.passed - earlier.passed) - (later.awake - earlier.awake);
}

}  // namespace ombrel::platform
