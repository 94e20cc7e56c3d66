// Darwin's <mach/mach_time.h>, what the macOS edition uses, with the availability the SDK gives it.
#pragma once

#include <Availability.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int kern_return_t OMBREL_MACOS(10.0);

struct OMBREL_MACOS(10.0) mach_timebase_info {
    uint32_t numer;
    uint32_t denom;
};
typedef struct mach_timebase_info* mach_timebase_info_t OMBREL_MACOS(10.0);
typedef struct mach_timebase_info mach_timebase_info_data_t OMBREL_MACOS(10.0);

kern_return_t mach_timebase_info(mach_timebase_info_t info) OMBREL_MACOS(10.0);
uint64_t mach_absolute_time(void) OMBREL_MACOS(10.0);
// Counts the time asleep too.
uint64_t mach_continuous_time(void) OMBREL_MACOS(10.12);

#ifdef __cplusplus
}
#endif
