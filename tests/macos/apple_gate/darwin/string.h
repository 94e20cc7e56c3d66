// Darwin's <string.h>. strerror_r is POSIX's (an int), never glibc's GNU form that returns a string.
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <sys/types.h>

__BEGIN_DECLS
void* memchr(const void* __s, int __c, size_t __n) OMBREL_MACOS(10.0);
int memcmp(const void* __s1, const void* __s2, size_t __n) OMBREL_MACOS(10.0);
void* memcpy(void* __dst, const void* __src, size_t __n) OMBREL_MACOS(10.0);
void* memmove(void* __dst, const void* __src, size_t __len) OMBREL_MACOS(10.0);
void* memset(void* __b, int __c, size_t __len) OMBREL_MACOS(10.0);
char* strcat(char* __s1, const char* __s2) OMBREL_MACOS(10.0);
char* strchr(const char* __s, int __c) OMBREL_MACOS(10.0);
int strcmp(const char* __s1, const char* __s2) OMBREL_MACOS(10.0);
int strcoll(const char* __s1, const char* __s2) OMBREL_MACOS(10.0);
char* strcpy(char* __dst, const char* __src) OMBREL_MACOS(10.0);
size_t strcspn(const char* __s, const char* __charset) OMBREL_MACOS(10.0);
char* strerror(int __errnum) OMBREL_MACOS(10.0);
size_t strlen(const char* __s) OMBREL_MACOS(10.0);
char* strncat(char* __s1, const char* __s2, size_t __n) OMBREL_MACOS(10.0);
int strncmp(const char* __s1, const char* __s2, size_t __n) OMBREL_MACOS(10.0);
char* strncpy(char* __dst, const char* __src, size_t __n) OMBREL_MACOS(10.0);
char* strpbrk(const char* __s, const char* __charset) OMBREL_MACOS(10.0);
char* strrchr(const char* __s, int __c) OMBREL_MACOS(10.0);
size_t strspn(const char* __s, const char* __charset) OMBREL_MACOS(10.0);
char* strstr(const char* __big, const char* __little) OMBREL_MACOS(10.0);
char* strtok(char* __str, const char* __sep) OMBREL_MACOS(10.0);
size_t strxfrm(char* __s1, const char* __s2, size_t __n) OMBREL_MACOS(10.0);

char* strtok_r(char* __str, const char* __sep, char** __lasts) OMBREL_MACOS(10.0);
int strerror_r(int __errnum, char* __strerrbuf, size_t __buflen) OMBREL_MACOS(10.0);
char* strdup(const char* __s1) OMBREL_MACOS(10.0);
void* memccpy(void* __dst, const void* __src, int __c, size_t __n) OMBREL_MACOS(10.0);
char* stpcpy(char* __dst, const char* __src) OMBREL_MACOS(10.0);
char* stpncpy(char* __dst, const char* __src, size_t __n) OMBREL_MACOS(10.7);
char* strndup(const char* __s1, size_t __n) OMBREL_MACOS(10.7);
size_t strnlen(const char* __s1, size_t __n) OMBREL_MACOS(10.7);
char* strsignal(int __sig) OMBREL_MACOS(10.0);
int memset_s(void* __s, size_t __smax, int __c, size_t __n) OMBREL_MACOS(10.9);
void* memmem(const void* __big, size_t __big_len, const void* __little, size_t __little_len) OMBREL_MACOS(10.7);
char* strcasestr(const char* __big, const char* __little) OMBREL_MACOS(10.0);
size_t strlcat(char* __dst, const char* __source, size_t __size) OMBREL_MACOS(10.0);
size_t strlcpy(char* __dst, const char* __source, size_t __size) OMBREL_MACOS(10.0);
char* strnstr(const char* __big, const char* __little, size_t __len) OMBREL_MACOS(10.0);
char* strsep(char** __stringp, const char* __delim) OMBREL_MACOS(10.0);
__END_DECLS

#include <strings.h>
