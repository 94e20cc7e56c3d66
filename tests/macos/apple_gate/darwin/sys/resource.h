// Darwin's <sys/resource.h>. ru_maxrss counts bytes on Darwin (kilobytes on Linux); there is no prlimit.
#pragma once

#include <Availability.h>
#include <sys/types.h>

typedef __uint64_t rlim_t OMBREL_MACOS(10.0);
#define RLIM_INFINITY (((__uint64_t)1 << 63) - 1)
#define RLIM_SAVED_MAX RLIM_INFINITY
#define RLIM_SAVED_CUR RLIM_INFINITY
#define RLIMIT_CPU 0
#define RLIMIT_FSIZE 1
#define RLIMIT_DATA 2
#define RLIMIT_STACK 3
#define RLIMIT_CORE 4
#define RLIMIT_AS 5
#define RLIMIT_RSS RLIMIT_AS
#define RLIMIT_MEMLOCK 6
#define RLIMIT_NPROC 7
#define RLIMIT_NOFILE 8
#define PRIO_PROCESS 0
#define PRIO_PGRP 1
#define PRIO_USER 2
#define RUSAGE_SELF 0
#define RUSAGE_CHILDREN -1

struct OMBREL_MACOS(10.0) rlimit {
    rlim_t rlim_cur;
    rlim_t rlim_max;
};

struct OMBREL_MACOS(10.0) rusage {
    struct timeval ru_utime;
    struct timeval ru_stime;
    long ru_maxrss;
    long ru_ixrss;
    long ru_idrss;
    long ru_isrss;
    long ru_minflt;
    long ru_majflt;
    long ru_nswap;
    long ru_inblock;
    long ru_oublock;
    long ru_msgsnd;
    long ru_msgrcv;
    long ru_nsignals;
    long ru_nvcsw;
    long ru_nivcsw;
};

__BEGIN_DECLS
int getpriority(int, id_t) OMBREL_MACOS(10.0);
int getrlimit(int, struct rlimit*) OMBREL_MACOS(10.0);
int getrusage(int, struct rusage*) OMBREL_MACOS(10.0);
int setpriority(int, id_t, int) OMBREL_MACOS(10.0);
int setrlimit(int, const struct rlimit*) OMBREL_MACOS(10.0);
__END_DECLS
