// Darwin's <time.h>. The clocks are Darwin's, from macOS 10.12 (CLOCK_MONOTONIC_RAW, CLOCK_UPTIME_RAW; no
// CLOCK_BOOTTIME, no clock_nanosleep, no TIMER_ABSTIME); timespec_get comes with macOS 10.15.
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <sys/types.h>

struct OMBREL_MACOS(10.0) tm {
    int tm_sec;
    int tm_min;
    int tm_hour;
    int tm_mday;
    int tm_mon;
    int tm_year;
    int tm_wday;
    int tm_yday;
    int tm_isdst;
    long tm_gmtoff;
    char* tm_zone;
};

#define CLOCKS_PER_SEC ((clock_t)1000000)

__BEGIN_DECLS
extern char* tzname[] OMBREL_MACOS(10.0);
extern long timezone OMBREL_MACOS(10.0);
extern int daylight OMBREL_MACOS(10.0);

char* asctime(const struct tm*) OMBREL_MACOS(10.0);
clock_t clock(void) OMBREL_MACOS(10.0);
char* ctime(const time_t*) OMBREL_MACOS(10.0);
double difftime(time_t, time_t) OMBREL_MACOS(10.0);
struct tm* gmtime(const time_t*) OMBREL_MACOS(10.0);
struct tm* localtime(const time_t*) OMBREL_MACOS(10.0);
time_t mktime(struct tm*) OMBREL_MACOS(10.0);
size_t strftime(char* __restrict, size_t, const char* __restrict, const struct tm* __restrict) OMBREL_MACOS(10.0);
char* strptime(const char* __restrict, const char* __restrict, struct tm* __restrict) OMBREL_MACOS(10.0);
time_t time(time_t*) OMBREL_MACOS(10.0);
void tzset(void) OMBREL_MACOS(10.0);
char* asctime_r(const struct tm* __restrict, char* __restrict) OMBREL_MACOS(10.0);
char* ctime_r(const time_t*, char*) OMBREL_MACOS(10.0);
struct tm* gmtime_r(const time_t* __restrict, struct tm* __restrict) OMBREL_MACOS(10.0);
struct tm* localtime_r(const time_t* __restrict, struct tm* __restrict) OMBREL_MACOS(10.0);
time_t timegm(struct tm* const) OMBREL_MACOS(10.0);
time_t timelocal(struct tm* const) OMBREL_MACOS(10.0);
int nanosleep(const struct timespec* __rqtp, struct timespec* __rmtp) OMBREL_MACOS(10.0);

typedef enum OMBREL_MACOS(10.12) {
    _CLOCK_REALTIME OMBREL_MACOS(10.12) = 0,
    _CLOCK_MONOTONIC OMBREL_MACOS(10.12) = 6,
    _CLOCK_MONOTONIC_RAW OMBREL_MACOS(10.12) = 4,
    _CLOCK_MONOTONIC_RAW_APPROX OMBREL_MACOS(10.12) = 5,
    _CLOCK_UPTIME_RAW OMBREL_MACOS(10.12) = 8,
    _CLOCK_UPTIME_RAW_APPROX OMBREL_MACOS(10.12) = 9,
    _CLOCK_PROCESS_CPUTIME_ID OMBREL_MACOS(10.12) = 12,
    _CLOCK_THREAD_CPUTIME_ID OMBREL_MACOS(10.12) = 16
} clockid_t OMBREL_MACOS(10.12);
#define CLOCK_REALTIME _CLOCK_REALTIME
#define CLOCK_MONOTONIC _CLOCK_MONOTONIC
#define CLOCK_MONOTONIC_RAW _CLOCK_MONOTONIC_RAW
#define CLOCK_MONOTONIC_RAW_APPROX _CLOCK_MONOTONIC_RAW_APPROX
#define CLOCK_UPTIME_RAW _CLOCK_UPTIME_RAW
#define CLOCK_UPTIME_RAW_APPROX _CLOCK_UPTIME_RAW_APPROX
#define CLOCK_PROCESS_CPUTIME_ID _CLOCK_PROCESS_CPUTIME_ID
#define CLOCK_THREAD_CPUTIME_ID _CLOCK_THREAD_CPUTIME_ID

int clock_getres(clockid_t __clock_id, struct timespec* __res) OMBREL_MACOS(10.12);
int clock_gettime(clockid_t __clock_id, struct timespec* __tp) OMBREL_MACOS(10.12);
__uint64_t clock_gettime_nsec_np(clockid_t __clock_id) OMBREL_MACOS(10.12);
int clock_settime(clockid_t __clock_id, const struct timespec* __tp) OMBREL_MACOS(10.12);

#define TIME_UTC 1
int timespec_get(struct timespec* ts, int base) OMBREL_MACOS(10.15);
__END_DECLS
