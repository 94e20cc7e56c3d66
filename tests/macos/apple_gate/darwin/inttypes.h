// Darwin's <inttypes.h>: the format macros for Darwin's types (a 64-bit integer is long long: "ll").
#pragma once

#include <Availability.h>
#include <stdint.h>
#include <sys/cdefs.h>

#define __PRI_8_LENGTH_MODIFIER__ "hh"
#define __PRI_64_LENGTH_MODIFIER__ "ll"
#define __SCN_64_LENGTH_MODIFIER__ "ll"
#define __PRI_MAX_LENGTH_MODIFIER__ "j"
#define __SCN_MAX_LENGTH_MODIFIER__ "j"

#define PRId8 __PRI_8_LENGTH_MODIFIER__ "d"
#define PRIi8 __PRI_8_LENGTH_MODIFIER__ "i"
#define PRIo8 __PRI_8_LENGTH_MODIFIER__ "o"
#define PRIu8 __PRI_8_LENGTH_MODIFIER__ "u"
#define PRIx8 __PRI_8_LENGTH_MODIFIER__ "x"
#define PRIX8 __PRI_8_LENGTH_MODIFIER__ "X"
#define PRId16 "hd"
#define PRIi16 "hi"
#define PRIo16 "ho"
#define PRIu16 "hu"
#define PRIx16 "hx"
#define PRIX16 "hX"
#define PRId32 "d"
#define PRIi32 "i"
#define PRIo32 "o"
#define PRIu32 "u"
#define PRIx32 "x"
#define PRIX32 "X"
#define PRId64 __PRI_64_LENGTH_MODIFIER__ "d"
#define PRIi64 __PRI_64_LENGTH_MODIFIER__ "i"
#define PRIo64 __PRI_64_LENGTH_MODIFIER__ "o"
#define PRIu64 __PRI_64_LENGTH_MODIFIER__ "u"
#define PRIx64 __PRI_64_LENGTH_MODIFIER__ "x"
#define PRIX64 __PRI_64_LENGTH_MODIFIER__ "X"
#define PRIdPTR "ld"
#define PRIiPTR "li"
#define PRIoPTR "lo"
#define PRIuPTR "lu"
#define PRIxPTR "lx"
#define PRIXPTR "lX"
#define PRIdMAX __PRI_MAX_LENGTH_MODIFIER__ "d"
#define PRIiMAX __PRI_MAX_LENGTH_MODIFIER__ "i"
#define PRIoMAX __PRI_MAX_LENGTH_MODIFIER__ "o"
#define PRIuMAX __PRI_MAX_LENGTH_MODIFIER__ "u"
#define PRIxMAX __PRI_MAX_LENGTH_MODIFIER__ "x"
#define PRIXMAX __PRI_MAX_LENGTH_MODIFIER__ "X"
#define SCNd32 "d"
#define SCNu32 "u"
#define SCNd64 __SCN_64_LENGTH_MODIFIER__ "d"
#define SCNu64 __SCN_64_LENGTH_MODIFIER__ "u"
#define SCNx64 __SCN_64_LENGTH_MODIFIER__ "x"

typedef struct OMBREL_MACOS(10.0) {
    intmax_t quot;
    intmax_t rem;
} imaxdiv_t OMBREL_MACOS(10.0);

__BEGIN_DECLS
intmax_t imaxabs(intmax_t j) OMBREL_MACOS(10.0);
imaxdiv_t imaxdiv(intmax_t __numer, intmax_t __denom) OMBREL_MACOS(10.0);
intmax_t strtoimax(const char* __restrict __nptr, char** __restrict __endptr, int __base) OMBREL_MACOS(10.0);
uintmax_t strtoumax(const char* __restrict __nptr, char** __restrict __endptr, int __base) OMBREL_MACOS(10.0);
intmax_t wcstoimax(const wchar_t* __restrict __nptr, wchar_t** __restrict __endptr, int __base) OMBREL_MACOS(10.0);
uintmax_t wcstoumax(const wchar_t* __restrict __nptr, wchar_t** __restrict __endptr, int __base) OMBREL_MACOS(10.0);
__END_DECLS
