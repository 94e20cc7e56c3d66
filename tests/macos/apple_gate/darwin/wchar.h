// Darwin's <wchar.h>.
#pragma once

#include <Availability.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <time.h>
#include <wctype.h>

typedef __darwin_mbstate_t mbstate_t OMBREL_MACOS(10.0);

__BEGIN_DECLS
wint_t btowc(int) OMBREL_MACOS(10.0);
wint_t fgetwc(FILE*) OMBREL_MACOS(10.0);
wchar_t* fgetws(wchar_t* __restrict, int, FILE* __restrict) OMBREL_MACOS(10.0);
wint_t fputwc(wchar_t, FILE*) OMBREL_MACOS(10.0);
int fputws(const wchar_t* __restrict, FILE* __restrict) OMBREL_MACOS(10.0);
int fwide(FILE*, int) OMBREL_MACOS(10.0);
int fwprintf(FILE* __restrict, const wchar_t* __restrict, ...) OMBREL_MACOS(10.0);
int fwscanf(FILE* __restrict, const wchar_t* __restrict, ...) OMBREL_MACOS(10.0);
wint_t getwc(FILE*) OMBREL_MACOS(10.0);
wint_t getwchar(void) OMBREL_MACOS(10.0);
size_t mbrlen(const char* __restrict, size_t, mbstate_t* __restrict) OMBREL_MACOS(10.0);
size_t mbrtowc(wchar_t* __restrict, const char* __restrict, size_t, mbstate_t* __restrict) OMBREL_MACOS(10.0);
int mbsinit(const mbstate_t*) OMBREL_MACOS(10.0);
size_t mbsrtowcs(wchar_t* __restrict, const char** __restrict, size_t, mbstate_t* __restrict) OMBREL_MACOS(10.0);
wint_t putwc(wchar_t, FILE*) OMBREL_MACOS(10.0);
wint_t putwchar(wchar_t) OMBREL_MACOS(10.0);
int swprintf(wchar_t* __restrict, size_t, const wchar_t* __restrict, ...) OMBREL_MACOS(10.0);
int swscanf(const wchar_t* __restrict, const wchar_t* __restrict, ...) OMBREL_MACOS(10.0);
wint_t ungetwc(wint_t, FILE*) OMBREL_MACOS(10.0);
int vfwprintf(FILE* __restrict, const wchar_t* __restrict, va_list) OMBREL_MACOS(10.0);
int vswprintf(wchar_t* __restrict, size_t, const wchar_t* __restrict, va_list) OMBREL_MACOS(10.0);
int vwprintf(const wchar_t* __restrict, va_list) OMBREL_MACOS(10.0);
int vfwscanf(FILE* __restrict, const wchar_t* __restrict, va_list) OMBREL_MACOS(10.0);
int vswscanf(const wchar_t* __restrict, const wchar_t* __restrict, va_list) OMBREL_MACOS(10.0);
int vwscanf(const wchar_t* __restrict, va_list) OMBREL_MACOS(10.0);
size_t wcrtomb(char* __restrict, wchar_t, mbstate_t* __restrict) OMBREL_MACOS(10.0);
wchar_t* wcscat(wchar_t* __restrict, const wchar_t* __restrict) OMBREL_MACOS(10.0);
wchar_t* wcschr(const wchar_t*, wchar_t) OMBREL_MACOS(10.0);
int wcscmp(const wchar_t*, const wchar_t*) OMBREL_MACOS(10.0);
int wcscoll(const wchar_t*, const wchar_t*) OMBREL_MACOS(10.0);
wchar_t* wcscpy(wchar_t* __restrict, const wchar_t* __restrict) OMBREL_MACOS(10.0);
size_t wcscspn(const wchar_t*, const wchar_t*) OMBREL_MACOS(10.0);
size_t wcsftime(wchar_t* __restrict, size_t, const wchar_t* __restrict, const struct tm* __restrict) OMBREL_MACOS(10.0);
size_t wcslen(const wchar_t*) OMBREL_MACOS(10.0);
wchar_t* wcsncat(wchar_t* __restrict, const wchar_t* __restrict, size_t) OMBREL_MACOS(10.0);
int wcsncmp(const wchar_t*, const wchar_t*, size_t) OMBREL_MACOS(10.0);
wchar_t* wcsncpy(wchar_t* __restrict, const wchar_t* __restrict, size_t) OMBREL_MACOS(10.0);
wchar_t* wcspbrk(const wchar_t*, const wchar_t*) OMBREL_MACOS(10.0);
wchar_t* wcsrchr(const wchar_t*, wchar_t) OMBREL_MACOS(10.0);
size_t wcsrtombs(char* __restrict, const wchar_t** __restrict, size_t, mbstate_t* __restrict) OMBREL_MACOS(10.0);
size_t wcsspn(const wchar_t*, const wchar_t*) OMBREL_MACOS(10.0);
wchar_t* wcsstr(const wchar_t* __restrict, const wchar_t* __restrict) OMBREL_MACOS(10.0);
size_t wcsxfrm(wchar_t* __restrict, const wchar_t* __restrict, size_t) OMBREL_MACOS(10.0);
int wctob(wint_t) OMBREL_MACOS(10.0);
double wcstod(const wchar_t* __restrict, wchar_t** __restrict) OMBREL_MACOS(10.0);
float wcstof(const wchar_t* __restrict, wchar_t** __restrict) OMBREL_MACOS(10.0);
long double wcstold(const wchar_t* __restrict, wchar_t** __restrict) OMBREL_MACOS(10.0);
wchar_t* wcstok(wchar_t* __restrict, const wchar_t* __restrict, wchar_t** __restrict) OMBREL_MACOS(10.0);
long wcstol(const wchar_t* __restrict, wchar_t** __restrict, int) OMBREL_MACOS(10.0);
long long wcstoll(const wchar_t* __restrict, wchar_t** __restrict, int) OMBREL_MACOS(10.0);
unsigned long wcstoul(const wchar_t* __restrict, wchar_t** __restrict, int) OMBREL_MACOS(10.0);
unsigned long long wcstoull(const wchar_t* __restrict, wchar_t** __restrict, int) OMBREL_MACOS(10.0);
wchar_t* wmemchr(const wchar_t*, wchar_t, size_t) OMBREL_MACOS(10.0);
int wmemcmp(const wchar_t*, const wchar_t*, size_t) OMBREL_MACOS(10.0);
wchar_t* wmemcpy(wchar_t* __restrict, const wchar_t* __restrict, size_t) OMBREL_MACOS(10.0);
wchar_t* wmemmove(wchar_t*, const wchar_t*, size_t) OMBREL_MACOS(10.0);
wchar_t* wmemset(wchar_t*, wchar_t, size_t) OMBREL_MACOS(10.0);
int wprintf(const wchar_t* __restrict, ...) OMBREL_MACOS(10.0);
int wscanf(const wchar_t* __restrict, ...) OMBREL_MACOS(10.0);
int wcwidth(wchar_t) OMBREL_MACOS(10.0);
int wcswidth(const wchar_t*, size_t) OMBREL_MACOS(10.0);
size_t mbsnrtowcs(wchar_t* __restrict, const char** __restrict, size_t, size_t, mbstate_t* __restrict)
    OMBREL_MACOS(10.0);
size_t wcsnrtombs(char* __restrict, const wchar_t** __restrict, size_t, size_t, mbstate_t* __restrict)
    OMBREL_MACOS(10.0);
wchar_t* wcsdup(const wchar_t*) OMBREL_MACOS(10.7);
size_t wcsnlen(const wchar_t*, size_t) OMBREL_MACOS(10.7);
int wcscasecmp(const wchar_t*, const wchar_t*) OMBREL_MACOS(10.7);
int wcsncasecmp(const wchar_t*, const wchar_t*, size_t n) OMBREL_MACOS(10.7);
size_t wcslcat(wchar_t*, const wchar_t*, size_t) OMBREL_MACOS(10.0);
size_t wcslcpy(wchar_t*, const wchar_t*, size_t) OMBREL_MACOS(10.0);
__END_DECLS
