#include <mach/mach_time.h>

#include <cstdint>

#include "platform/host_system.h"

namespace ombrel::platform {

namespace {

// Mach time units to nanoseconds; the ratio is fixed for the life of the machine.
std::chrono::nanoseconds to_nanoseconds(std::uint64_t ticks) {
    static const mach_timebase_info_data_t timebase = [] {
        mach_timebase_info_data_t info{};
        if (mach_timebase_info(&info) != 0 || info.denom == 0) info = {1, 1};
        return info;
    }();
    const auto whole = ticks / timebase.denom;
    const auto rest = ticks % timebase.denom;
    return std::chrono::nanoseconds(
        static_cast<std::int64_t>(whole * timebase.numer + rest * timebase.numer / timebase.denom));
}

}  // namespace

// mach_absolute_time stops while the machine sleeps; mach_continuous_time (macOS 10.12) does not.
MachineClocks read_machine_clocks() {
    return {to_nanoseconds(mach_absolute_time()), to_nanoseconds(mach_continuous_time())};
}

}  // namespace ombrel::platform
