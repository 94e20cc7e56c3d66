// Darwin's <stdlib.h>. As on Darwin it brings <sys/wait.h> along. Darwin's own argument orders: qsort_r takes
// its context before the comparison, which takes the context first (glibc's puts both last).
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <sys/types.h>
#include <sys/wait.h>

typedef struct OMBREL_MACOS(10.0) {
    int quot;
    int rem;
} div_t OMBREL_MACOS(10.0);
typedef struct OMBREL_MACOS(10.0) {
    long quot;
    long rem;
} ldiv_t OMBREL_MACOS(10.0);
typedef struct OMBREL_MACOS(10.0) {
    long long quot;
    long long rem;
} lldiv_t OMBREL_MACOS(10.0);

#define EXIT_FAILURE 1
#define EXIT_SUCCESS 0
#define RAND_MAX 0x7fffffff

__BEGIN_DECLS
extern int __mb_cur_max OMBREL_MACOS(10.0);
#define MB_CUR_MAX __mb_cur_max

void* malloc(size_t __size) OMBREL_MACOS(10.0);
void* calloc(size_t __count, size_t __size) OMBREL_MACOS(10.0);
void free(void*) OMBREL_MACOS(10.0);
void* realloc(void* __ptr, size_t __size) OMBREL_MACOS(10.0);
void* reallocf(void* __ptr, size_t __size) OMBREL_MACOS(10.0);
void* valloc(size_t) OMBREL_MACOS(10.0);
void* aligned_alloc(size_t __alignment, size_t __size) OMBREL_MACOS(10.15);
int posix_memalign(void** __memptr, size_t __alignment, size_t __size) OMBREL_MACOS(10.6);

void abort(void) __dead2 OMBREL_MACOS(10.0);
int abs(int) OMBREL_MACOS(10.0);
int atexit(void (*)(void)) OMBREL_MACOS(10.0);
int at_quick_exit(void (*)(void)) OMBREL_MACOS(10.0);
double atof(const char*) OMBREL_MACOS(10.0);
int atoi(const char*) OMBREL_MACOS(10.0);
long atol(const char*) OMBREL_MACOS(10.0);
long long atoll(const char*) OMBREL_MACOS(10.0);
void* bsearch(const void* __key, const void* __base, size_t __nel, size_t __width,
              int (*__compar)(const void*, const void*)) OMBREL_MACOS(10.0);
div_t div(int, int) OMBREL_MACOS(10.0);
void exit(int) __dead2 OMBREL_MACOS(10.0);
char* getenv(const char*) OMBREL_MACOS(10.0);
long labs(long) OMBREL_MACOS(10.0);
ldiv_t ldiv(long, long) OMBREL_MACOS(10.0);
long long llabs(long long) OMBREL_MACOS(10.0);
lldiv_t lldiv(long long, long long) OMBREL_MACOS(10.0);
int mblen(const char* __s, size_t __n) OMBREL_MACOS(10.0);
size_t mbstowcs(wchar_t* __restrict, const char* __restrict, size_t __n) OMBREL_MACOS(10.0);
int mbtowc(wchar_t* __restrict, const char* __restrict, size_t __n) OMBREL_MACOS(10.0);
void qsort(void* __base, size_t __nel, size_t __width, int (*__compar)(const void*, const void*)) OMBREL_MACOS(10.0);
void quick_exit(int) __dead2 OMBREL_MACOS(10.0);
int rand(void) OMBREL_MACOS(10.0);
void srand(unsigned) OMBREL_MACOS(10.0);
double strtod(const char*, char**) OMBREL_MACOS(10.0);
float strtof(const char*, char**) OMBREL_MACOS(10.0);
long strtol(const char* __str, char** __endptr, int __base) OMBREL_MACOS(10.0);
long double strtold(const char*, char**) OMBREL_MACOS(10.0);
long long strtoll(const char* __str, char** __endptr, int __base) OMBREL_MACOS(10.0);
unsigned long strtoul(const char* __str, char** __endptr, int __base) OMBREL_MACOS(10.0);
unsigned long long strtoull(const char* __str, char** __endptr, int __base) OMBREL_MACOS(10.0);
int system(const char*) OMBREL_MACOS(10.0);
size_t wcstombs(char* __restrict, const wchar_t* __restrict, size_t __n) OMBREL_MACOS(10.0);
int wctomb(char*, wchar_t) OMBREL_MACOS(10.0);

void _Exit(int) __dead2 OMBREL_MACOS(10.0);
char* mkdtemp(char*) OMBREL_MACOS(10.0);
int mkstemp(char*) OMBREL_MACOS(10.0);
int mkstemps(char*, int) OMBREL_MACOS(10.5);
int mkostemp(char* __path, int __oflag) OMBREL_MACOS(10.12);
int mkostemps(char* __path, int __slen, int __oflag) OMBREL_MACOS(10.12);
char* mktemp(char*) OMBREL_MACOS(10.0);
int posix_openpt(int) OMBREL_MACOS(10.0);
char* ptsname(int) OMBREL_MACOS(10.0);
int putenv(char*) OMBREL_MACOS(10.0);
long random(void) OMBREL_MACOS(10.0);
void srandom(unsigned) OMBREL_MACOS(10.0);
int rand_r(unsigned*) OMBREL_MACOS(10.0);
char* realpath(const char* __restrict, char* __restrict) OMBREL_MACOS(10.0);
int setenv(const char* __name, const char* __value, int __overwrite) OMBREL_MACOS(10.0);
int unsetenv(const char*) OMBREL_MACOS(10.0);
double drand48(void) OMBREL_MACOS(10.0);
long lrand48(void) OMBREL_MACOS(10.0);
void srand48(long) OMBREL_MACOS(10.0);

uint32_t arc4random(void) OMBREL_MACOS(10.0);
void arc4random_buf(void* __buf, size_t __nbytes) OMBREL_MACOS(10.7);
uint32_t arc4random_uniform(uint32_t __upper_bound) OMBREL_MACOS(10.7);
const char* getprogname(void) OMBREL_MACOS(10.0);
void setprogname(const char*) OMBREL_MACOS(10.0);
void qsort_r(void* __base, size_t __nel, size_t __width, void*, int (*__compar)(void*, const void*, const void*))
    OMBREL_MACOS(10.0);
__END_DECLS
