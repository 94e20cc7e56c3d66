// Darwin's <xlocale.h>: the locale-taking functions libc++ calls on Apple platforms, over glibc.
#pragma once

#include <ctype.h>
#include <locale.h>
#include <stddef.h>

// glibc makes these macros that read its own locale structure; Darwin has functions.
#undef isdigit_l
#undef isxdigit_l

#define LC_C_LOCALE ((locale_t)0)

#ifdef __cplusplus
extern "C" {
#endif
long long strtoll_l(const char*, char**, int, locale_t);
unsigned long long strtoull_l(const char*, char**, int, locale_t);
float strtof_l(const char*, char**, locale_t);
double strtod_l(const char*, char**, locale_t);
long double strtold_l(const char*, char**, locale_t);
int sscanf_l(const char*, locale_t, const char*, ...);
int snprintf_l(char*, size_t, locale_t, const char*, ...);
int asprintf_l(char**, locale_t, const char*, ...);
#ifdef __cplusplus
}
#endif
