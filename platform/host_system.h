#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

// What the host system hands every program: its user's home, cryptographic randomness, its clocks
// and the words for its error numbers.
namespace ombrel::platform {

// HOME when it is an absolute path, else the current user's home from the user database.
Result<std::string> user_home_directory();

// The folder that holds the program's data directory: HOME exactly as the
// environment gives it (an error when it is unset or not UTF-8); on Windows the
// user's profile folder.
Result<std::string> data_home_directory();

// Fills the buffer from the operating system's cryptographic entropy source.
// Fails with the system's description of the error.
Status fill_random_bytes(std::span<std::uint8_t> out);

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

// The system's description of an error number, as strerror gives it, but safe to
// call from several threads at once (strerror may share one buffer between them).
std::string error_text(int errnum);

// An error whose message is the system's description of `errnum`, and nothing
// else. A full disk or quota (ENOSPC, EDQUOT) is of the kind no_space.
AppError os_error(int errnum);

}  // namespace ombrel::platform
