// Darwin's <sys/time.h>.
#pragma once

#include <Availability.h>
#include <sys/select.h>
#include <sys/types.h>
#include <time.h>

struct OMBREL_MACOS(10.0) itimerval {
    struct timeval it_interval;
    struct timeval it_value;
};
struct OMBREL_MACOS(10.0) timezone {
    int tz_minuteswest;
    int tz_dsttime;
};
#define ITIMER_REAL 0
#define ITIMER_VIRTUAL 1
#define ITIMER_PROF 2

__BEGIN_DECLS
int getitimer(int, struct itimerval*) OMBREL_MACOS(10.0);
int gettimeofday(struct timeval* __restrict, void* __restrict) OMBREL_MACOS(10.0);
int setitimer(int, const struct itimerval* __restrict, struct itimerval* __restrict) OMBREL_MACOS(10.0);
int utimes(const char*, const struct timeval*) OMBREL_MACOS(10.0);
int futimes(int, const struct timeval*) OMBREL_MACOS(10.0);
int lutimes(const char*, const struct timeval*) OMBREL_MACOS(10.5);
__END_DECLS
