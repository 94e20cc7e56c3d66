// Darwin's <mach/mach_time.h>, what the macOS edition uses, with the availability the SDK gives it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int kern_return_t;

struct mach_timebase_info {
    uint32_t numer;
    uint32_t denom;
};
typedef struct mach_timebase_info* mach_timebase_info_t;
typedef struct mach_timebase_info mach_timebase_info_data_t;

kern_return_t mach_timebase_info(mach_timebase_info_t info) __attribute__((availability(macos, introduced = 10.0)));
uint64_t mach_absolute_time(void) __attribute__((availability(macos, introduced = 10.0)));
// Counts the time asleep too.
uint64_t mach_continuous_time(void) __attribute__((availability(macos, introduced = 10.12)));

#ifdef __cplusplus
}
#endif
