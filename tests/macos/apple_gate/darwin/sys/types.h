// Darwin's <sys/types.h>: the POSIX types with Darwin's sizes (sys/_types.h). The other headers of the gate's
// C library include it for the types they name.
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/_types.h>

typedef unsigned char u_char OMBREL_MACOS(10.0);
typedef unsigned short u_short OMBREL_MACOS(10.0);
typedef unsigned int u_int OMBREL_MACOS(10.0);
typedef unsigned long u_long OMBREL_MACOS(10.0);
typedef __uint8_t u_int8_t OMBREL_MACOS(10.0);
typedef __uint16_t u_int16_t OMBREL_MACOS(10.0);
typedef __uint32_t u_int32_t OMBREL_MACOS(10.0);
typedef __uint64_t u_int64_t OMBREL_MACOS(10.0);
typedef char* caddr_t OMBREL_MACOS(10.0);

typedef __darwin_blkcnt_t blkcnt_t OMBREL_MACOS(10.0);
typedef __darwin_blksize_t blksize_t OMBREL_MACOS(10.0);
typedef __darwin_clock_t clock_t OMBREL_MACOS(10.0);
typedef __darwin_dev_t dev_t OMBREL_MACOS(10.0);
typedef __darwin_fsblkcnt_t fsblkcnt_t OMBREL_MACOS(10.0);
typedef __darwin_fsfilcnt_t fsfilcnt_t OMBREL_MACOS(10.0);
typedef __darwin_gid_t gid_t OMBREL_MACOS(10.0);
typedef __darwin_id_t id_t OMBREL_MACOS(10.0);
typedef __darwin_ino_t ino_t OMBREL_MACOS(10.0);
typedef __darwin_mode_t mode_t OMBREL_MACOS(10.0);
typedef __uint16_t nlink_t OMBREL_MACOS(10.0);
typedef __darwin_off_t off_t OMBREL_MACOS(10.0);
typedef __darwin_pid_t pid_t OMBREL_MACOS(10.0);
typedef __darwin_ssize_t ssize_t OMBREL_MACOS(10.0);
typedef __darwin_suseconds_t suseconds_t OMBREL_MACOS(10.0);
typedef __darwin_time_t time_t OMBREL_MACOS(10.0);
typedef __darwin_uid_t uid_t OMBREL_MACOS(10.0);
typedef __darwin_useconds_t useconds_t OMBREL_MACOS(10.0);
typedef __int32_t key_t OMBREL_MACOS(10.0);

typedef __darwin_pthread_attr_t pthread_attr_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_cond_t pthread_cond_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_condattr_t pthread_condattr_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_key_t pthread_key_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_mutex_t pthread_mutex_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_mutexattr_t pthread_mutexattr_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_once_t pthread_once_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_rwlock_t pthread_rwlock_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_rwlockattr_t pthread_rwlockattr_t OMBREL_MACOS(10.0);
typedef __darwin_pthread_t pthread_t OMBREL_MACOS(10.0);

// <sys/_types/_timespec.h>, <sys/_types/_timeval.h>
struct OMBREL_MACOS(10.0) timespec {
    __darwin_time_t tv_sec;
    long tv_nsec;
};
struct OMBREL_MACOS(10.0) timeval {
    __darwin_time_t tv_sec;
    __darwin_suseconds_t tv_usec;
};
