// Darwin's <regex.h>, POSIX regular expressions (GoogleTest's on macOS).
#pragma once

#include <Availability.h>
#include <sys/types.h>

typedef __darwin_off_t regoff_t OMBREL_MACOS(10.0);
typedef struct OMBREL_MACOS(10.0) {
    int re_magic;
    size_t re_nsub;
    const char* re_endp;
    struct re_guts* re_g;
} regex_t OMBREL_MACOS(10.0);
typedef struct OMBREL_MACOS(10.0) {
    regoff_t rm_so;
    regoff_t rm_eo;
} regmatch_t OMBREL_MACOS(10.0);

#define REG_BASIC 0000
#define REG_EXTENDED 0001
#define REG_ICASE 0002
#define REG_NOSUB 0004
#define REG_NEWLINE 0010
#define REG_NOMATCH 1
#define REG_NOTBOL 00001
#define REG_NOTEOL 00002

__BEGIN_DECLS
int regcomp(regex_t* __restrict, const char* __restrict, int) OMBREL_MACOS(10.0);
size_t regerror(int, const regex_t* __restrict, char* __restrict, size_t) OMBREL_MACOS(10.0);
int regexec(const regex_t* __restrict, const char* __restrict, size_t, regmatch_t __pmatch[], int) OMBREL_MACOS(10.0);
void regfree(regex_t*) OMBREL_MACOS(10.0);
__END_DECLS
