// Darwin's <sched.h>.
#pragma once

#include <Availability.h>
#include <sys/cdefs.h>

struct OMBREL_MACOS(10.0) sched_param {
    int sched_priority;
    char __opaque[4];
};
#define SCHED_OTHER 1
#define SCHED_FIFO 4
#define SCHED_RR 2

__BEGIN_DECLS
int sched_yield(void) OMBREL_MACOS(10.0);
int sched_get_priority_min(int) OMBREL_MACOS(10.0);
int sched_get_priority_max(int) OMBREL_MACOS(10.0);
__END_DECLS
