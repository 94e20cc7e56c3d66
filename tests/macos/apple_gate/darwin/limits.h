// Darwin's <limits.h>: clang's own <limits.h> gives the C limits; these are Darwin's POSIX ones.
#pragma once

#include <sys/syslimits.h>

#define SSIZE_MAX __LONG_MAX__
#define _POSIX_PATH_MAX 256
#define _POSIX_OPEN_MAX 20
#define IOV_MAX 1024
#define LONG_BIT 64
#define WORD_BIT 32
