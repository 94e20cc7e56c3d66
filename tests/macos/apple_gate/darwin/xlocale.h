// Darwin's <xlocale.h>: the functions that take a locale_t, which libc++ calls on Apple platforms
// (_LIBCPP_LOCALE__L_EXTENSIONS). Darwin spreads them over <xlocale/_stdio.h>, <xlocale/_stdlib.h> and the rest.
#pragma once

#include <Availability.h>
#include <ctype.h>
#include <locale.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wchar.h>
#include <wctype.h>

__BEGIN_DECLS
struct lconv* localeconv_l(locale_t) OMBREL_MACOS(10.0);
int ___mb_cur_max_l(locale_t) OMBREL_MACOS(10.0);
#define MB_CUR_MAX_L(x) (___mb_cur_max_l(x))

int isalnum_l(int, locale_t) OMBREL_MACOS(10.0);
int isalpha_l(int, locale_t) OMBREL_MACOS(10.0);
int isblank_l(int, locale_t) OMBREL_MACOS(10.0);
int iscntrl_l(int, locale_t) OMBREL_MACOS(10.0);
int isdigit_l(int, locale_t) OMBREL_MACOS(10.0);
int isgraph_l(int, locale_t) OMBREL_MACOS(10.0);
int islower_l(int, locale_t) OMBREL_MACOS(10.0);
int isprint_l(int, locale_t) OMBREL_MACOS(10.0);
int ispunct_l(int, locale_t) OMBREL_MACOS(10.0);
int isspace_l(int, locale_t) OMBREL_MACOS(10.0);
int isupper_l(int, locale_t) OMBREL_MACOS(10.0);
int isxdigit_l(int, locale_t) OMBREL_MACOS(10.0);
int tolower_l(int, locale_t) OMBREL_MACOS(10.0);
int toupper_l(int, locale_t) OMBREL_MACOS(10.0);

int asprintf_l(char**, locale_t, const char*, ...) __printflike(3, 4) OMBREL_MACOS(10.0);
int fprintf_l(FILE* __restrict, locale_t, const char* __restrict, ...) __printflike(3, 4) OMBREL_MACOS(10.0);
int fscanf_l(FILE* __restrict, locale_t, const char* __restrict, ...) __scanflike(3, 4) OMBREL_MACOS(10.0);
int printf_l(locale_t, const char* __restrict, ...) __printflike(2, 3) OMBREL_MACOS(10.0);
int scanf_l(locale_t, const char* __restrict, ...) __scanflike(2, 3) OMBREL_MACOS(10.0);
int snprintf_l(char* __restrict, size_t, locale_t, const char* __restrict, ...) __printflike(4, 5) OMBREL_MACOS(10.0);
int sprintf_l(char* __restrict, locale_t, const char* __restrict, ...) __printflike(3, 4) OMBREL_MACOS(10.0);
int sscanf_l(const char* __restrict, locale_t, const char* __restrict, ...) __scanflike(3, 4) OMBREL_MACOS(10.0);
int vasprintf_l(char**, locale_t, const char*, va_list) __printflike(3, 0) OMBREL_MACOS(10.0);
int vsnprintf_l(char* __restrict, size_t, locale_t, const char* __restrict, va_list) __printflike(4, 0)
    OMBREL_MACOS(10.0);
int vsscanf_l(const char* __restrict, locale_t, const char* __restrict, va_list) __scanflike(3, 0) OMBREL_MACOS(10.0);

double atof_l(const char*, locale_t) OMBREL_MACOS(10.0);
int atoi_l(const char*, locale_t) OMBREL_MACOS(10.0);
long atol_l(const char*, locale_t) OMBREL_MACOS(10.0);
long long atoll_l(const char*, locale_t) OMBREL_MACOS(10.0);
int mblen_l(const char*, size_t, locale_t) OMBREL_MACOS(10.0);
size_t mbstowcs_l(wchar_t* __restrict, const char* __restrict, size_t, locale_t) OMBREL_MACOS(10.0);
int mbtowc_l(wchar_t* __restrict, const char* __restrict, size_t, locale_t) OMBREL_MACOS(10.0);
double strtod_l(const char*, char**, locale_t) OMBREL_MACOS(10.0);
float strtof_l(const char*, char**, locale_t) OMBREL_MACOS(10.0);
long strtol_l(const char*, char**, int, locale_t) OMBREL_MACOS(10.0);
long double strtold_l(const char*, char**, locale_t) OMBREL_MACOS(10.0);
long long strtoll_l(const char*, char**, int, locale_t) OMBREL_MACOS(10.0);
unsigned long strtoul_l(const char*, char**, int, locale_t) OMBREL_MACOS(10.0);
unsigned long long strtoull_l(const char*, char**, int, locale_t) OMBREL_MACOS(10.0);
size_t wcstombs_l(char* __restrict, const wchar_t* __restrict, size_t, locale_t) OMBREL_MACOS(10.0);
int wctomb_l(char*, wchar_t, locale_t) OMBREL_MACOS(10.0);

int strcoll_l(const char*, const char*, locale_t) OMBREL_MACOS(10.0);
size_t strxfrm_l(char*, const char*, size_t, locale_t) OMBREL_MACOS(10.0);
int strcasecmp_l(const char*, const char*, locale_t) OMBREL_MACOS(10.0);
int strncasecmp_l(const char*, const char*, size_t, locale_t) OMBREL_MACOS(10.0);
size_t strftime_l(char* __restrict, size_t, const char* __restrict, const struct tm* __restrict, locale_t)
    OMBREL_MACOS(10.0);
char* strptime_l(const char* __restrict, const char* __restrict, struct tm* __restrict, locale_t) OMBREL_MACOS(10.0);

wint_t btowc_l(int, locale_t) OMBREL_MACOS(10.0);
int wctob_l(wint_t, locale_t) OMBREL_MACOS(10.0);
size_t mbrlen_l(const char* __restrict, size_t, mbstate_t* __restrict, locale_t) OMBREL_MACOS(10.0);
size_t mbrtowc_l(wchar_t* __restrict, const char* __restrict, size_t, mbstate_t* __restrict, locale_t)
    OMBREL_MACOS(10.0);
int mbsinit_l(const mbstate_t*, locale_t) OMBREL_MACOS(10.0);
size_t mbsrtowcs_l(wchar_t* __restrict, const char** __restrict, size_t, mbstate_t* __restrict, locale_t)
    OMBREL_MACOS(10.0);
size_t mbsnrtowcs_l(wchar_t* __restrict, const char** __restrict, size_t, size_t, mbstate_t* __restrict, locale_t)
    OMBREL_MACOS(10.0);
size_t wcrtomb_l(char* __restrict, wchar_t, mbstate_t* __restrict, locale_t) OMBREL_MACOS(10.0);
size_t wcsrtombs_l(char* __restrict, const wchar_t** __restrict, size_t, mbstate_t* __restrict, locale_t)
    OMBREL_MACOS(10.0);
size_t wcsnrtombs_l(char* __restrict, const wchar_t** __restrict, size_t, size_t, mbstate_t* __restrict, locale_t)
    OMBREL_MACOS(10.0);
int wcscoll_l(const wchar_t*, const wchar_t*, locale_t) OMBREL_MACOS(10.0);
size_t wcsxfrm_l(wchar_t* __restrict, const wchar_t* __restrict, size_t, locale_t) OMBREL_MACOS(10.0);
double wcstod_l(const wchar_t* __restrict, wchar_t** __restrict, locale_t) OMBREL_MACOS(10.0);
float wcstof_l(const wchar_t* __restrict, wchar_t** __restrict, locale_t) OMBREL_MACOS(10.0);
long double wcstold_l(const wchar_t* __restrict, wchar_t** __restrict, locale_t) OMBREL_MACOS(10.0);
long wcstol_l(const wchar_t* __restrict, wchar_t** __restrict, int, locale_t) OMBREL_MACOS(10.0);
long long wcstoll_l(const wchar_t* __restrict, wchar_t** __restrict, int, locale_t) OMBREL_MACOS(10.0);
unsigned long wcstoul_l(const wchar_t* __restrict, wchar_t** __restrict, int, locale_t) OMBREL_MACOS(10.0);
unsigned long long wcstoull_l(const wchar_t* __restrict, wchar_t** __restrict, int, locale_t) OMBREL_MACOS(10.0);
size_t wcsftime_l(wchar_t* __restrict, size_t, const wchar_t* __restrict, const struct tm* __restrict, locale_t)
    OMBREL_MACOS(10.0);

int iswalnum_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswalpha_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswblank_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswcntrl_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswctype_l(wint_t, wctype_t, locale_t) OMBREL_MACOS(10.0);
int iswdigit_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswgraph_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswlower_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswprint_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswpunct_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswspace_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswupper_l(wint_t, locale_t) OMBREL_MACOS(10.0);
int iswxdigit_l(wint_t, locale_t) OMBREL_MACOS(10.0);
wint_t towlower_l(wint_t, locale_t) OMBREL_MACOS(10.0);
wint_t towupper_l(wint_t, locale_t) OMBREL_MACOS(10.0);
wctype_t wctype_l(const char*, locale_t) OMBREL_MACOS(10.0);
__END_DECLS
