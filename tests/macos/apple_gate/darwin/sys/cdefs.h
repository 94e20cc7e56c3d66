// Darwin's <sys/cdefs.h>: the C linkage brackets and the few spellings the other headers of the gate's C library
// use. Darwin compiles with every extension visible (_DARWIN_C_SOURCE); there is no glibc here.
#pragma once

#include <ombrel_availability.h>

#ifdef __cplusplus
#define __BEGIN_DECLS extern "C" {
#define __END_DECLS }
#else
#define __BEGIN_DECLS
#define __END_DECLS
#endif

#define __restrict restrict
#ifdef __cplusplus
#undef __restrict
#define __restrict __restrict__
#endif
#define __dead2 __attribute__((__noreturn__))
#define __printflike(fmtarg, firstvararg) __attribute__((__format__(__printf__, fmtarg, firstvararg)))
#define __scanflike(fmtarg, firstvararg) __attribute__((__format__(__scanf__, fmtarg, firstvararg)))

// What Darwin's headers test to choose their UNIX 2003 and full-Darwin declarations.
#define __DARWIN_UNIX03 1
#define __DARWIN_64_BIT_INO_T 1
#define __DARWIN_C_ANSI 010000L
#define __DARWIN_C_FULL 900000L
#define __DARWIN_C_LEVEL __DARWIN_C_FULL
#define _DARWIN_FEATURE_64_BIT_INODE 1
#define _DARWIN_FEATURE_UNIX_CONFORMANCE 3
