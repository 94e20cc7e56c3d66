// Darwin's <sys/select.h>.
#pragma once

#include <Availability.h>
#include <sys/types.h>

#define FD_SETSIZE 1024
#define __DARWIN_NFDBITS (sizeof(__int32_t) * 8)
typedef struct OMBREL_MACOS(10.0) fd_set {
    __int32_t fds_bits[(FD_SETSIZE + __DARWIN_NFDBITS - 1) / __DARWIN_NFDBITS];
} fd_set OMBREL_MACOS(10.0);
#define FD_SET(n, p)                                         \
    ((p)->fds_bits[(unsigned long)(n) / __DARWIN_NFDBITS] |= \
     ((__int32_t)(((unsigned long)1) << ((unsigned long)(n) % __DARWIN_NFDBITS))))
#define FD_CLR(n, p)                                         \
    ((p)->fds_bits[(unsigned long)(n) / __DARWIN_NFDBITS] &= \
     ~((__int32_t)(((unsigned long)1) << ((unsigned long)(n) % __DARWIN_NFDBITS))))
#define FD_ISSET(n, p)                                       \
    (((p)->fds_bits[(unsigned long)(n) / __DARWIN_NFDBITS] & \
      ((__int32_t)(((unsigned long)1) << ((unsigned long)(n) % __DARWIN_NFDBITS)))) != 0)
#define FD_ZERO(p) __builtin_bzero(p, sizeof(*(p)))

__BEGIN_DECLS
int pselect(int, fd_set* __restrict, fd_set* __restrict, fd_set* __restrict, const struct timespec* __restrict,
            const __darwin_sigset_t* __restrict) OMBREL_MACOS(10.0);
int select(int, fd_set* __restrict, fd_set* __restrict, fd_set* __restrict, struct timeval* __restrict)
    OMBREL_MACOS(10.0);
__END_DECLS
