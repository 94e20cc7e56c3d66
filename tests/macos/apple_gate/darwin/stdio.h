// Darwin's <stdio.h>: FILE is Darwin's struct __sFILE, the standard streams are __stdinp, __stdoutp and
// __stderrp.
#pragma once

#include <Availability.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h>

typedef __darwin_off_t fpos_t OMBREL_MACOS(10.0);

struct __sbuf {
    unsigned char* _base;
    int _size;
};
struct __sFILEX;
typedef struct OMBREL_MACOS(10.0) __sFILE {
    unsigned char* _p;
    int _r;
    int _w;
    short _flags;
    short _file;
    struct __sbuf _bf;
    int _lbfsize;
    void* _cookie;
    int (*_close)(void*);
    int (*_read)(void*, char*, int);
    fpos_t (*_seek)(void*, fpos_t, int);
    int (*_write)(void*, const char*, int);
    struct __sbuf _ub;
    struct __sFILEX* _extra;
    int _ur;
    unsigned char _ubuf[3];
    unsigned char _nbuf[1];
    struct __sbuf _lb;
    int _blksize;
    fpos_t _offset;
} FILE OMBREL_MACOS(10.0);

__BEGIN_DECLS
extern FILE* __stdinp OMBREL_MACOS(10.0);
extern FILE* __stdoutp OMBREL_MACOS(10.0);
extern FILE* __stderrp OMBREL_MACOS(10.0);
__END_DECLS
#define stdin __stdinp
#define stdout __stdoutp
#define stderr __stderrp

#define BUFSIZ 1024
#define EOF (-1)
#define FOPEN_MAX 20
#define FILENAME_MAX 1024
#define L_tmpnam 1024
#define TMP_MAX 308915776
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2
#define P_tmpdir "/var/tmp/"
#define L_ctermid 1024

__BEGIN_DECLS
void clearerr(FILE*) OMBREL_MACOS(10.0);
int fclose(FILE*) OMBREL_MACOS(10.0);
int feof(FILE*) OMBREL_MACOS(10.0);
int ferror(FILE*) OMBREL_MACOS(10.0);
int fflush(FILE*) OMBREL_MACOS(10.0);
int fgetc(FILE*) OMBREL_MACOS(10.0);
int fgetpos(FILE* __restrict, fpos_t*) OMBREL_MACOS(10.0);
char* fgets(char* __restrict, int, FILE*) OMBREL_MACOS(10.0);
FILE* fopen(const char* __restrict, const char* __restrict) OMBREL_MACOS(10.0);
int fprintf(FILE* __restrict, const char* __restrict, ...) __printflike(2, 3) OMBREL_MACOS(10.0);
int fputc(int, FILE*) OMBREL_MACOS(10.0);
int fputs(const char* __restrict, FILE* __restrict) OMBREL_MACOS(10.0);
size_t fread(void* __restrict, size_t, size_t, FILE* __restrict) OMBREL_MACOS(10.0);
FILE* freopen(const char* __restrict, const char* __restrict, FILE* __restrict) OMBREL_MACOS(10.0);
int fscanf(FILE* __restrict, const char* __restrict, ...) __scanflike(2, 3) OMBREL_MACOS(10.0);
int fseek(FILE*, long, int) OMBREL_MACOS(10.0);
int fsetpos(FILE*, const fpos_t*) OMBREL_MACOS(10.0);
long ftell(FILE*) OMBREL_MACOS(10.0);
size_t fwrite(const void* __restrict, size_t, size_t, FILE* __restrict) OMBREL_MACOS(10.0);
int getc(FILE*) OMBREL_MACOS(10.0);
int getchar(void) OMBREL_MACOS(10.0);
void perror(const char*) OMBREL_MACOS(10.0);
int printf(const char* __restrict, ...) __printflike(1, 2) OMBREL_MACOS(10.0);
int putc(int, FILE*) OMBREL_MACOS(10.0);
int putchar(int) OMBREL_MACOS(10.0);
int puts(const char*) OMBREL_MACOS(10.0);
int remove(const char*) OMBREL_MACOS(10.0);
int rename(const char*, const char*) OMBREL_MACOS(10.0);
void rewind(FILE*) OMBREL_MACOS(10.0);
int scanf(const char* __restrict, ...) __scanflike(1, 2) OMBREL_MACOS(10.0);
void setbuf(FILE* __restrict, char* __restrict) OMBREL_MACOS(10.0);
int setvbuf(FILE* __restrict, char* __restrict, int, size_t) OMBREL_MACOS(10.0);
int sprintf(char* __restrict, const char* __restrict, ...) __printflike(2, 3) OMBREL_MACOS(10.0);
int sscanf(const char* __restrict, const char* __restrict, ...) __scanflike(2, 3) OMBREL_MACOS(10.0);
FILE* tmpfile(void) OMBREL_MACOS(10.0);
char* tmpnam(char*) OMBREL_MACOS(10.0);
int ungetc(int, FILE*) OMBREL_MACOS(10.0);
int vfprintf(FILE* __restrict, const char* __restrict, va_list) __printflike(2, 0) OMBREL_MACOS(10.0);
int vprintf(const char* __restrict, va_list) __printflike(1, 0) OMBREL_MACOS(10.0);
int vsprintf(char* __restrict, const char* __restrict, va_list) __printflike(2, 0) OMBREL_MACOS(10.0);
int snprintf(char* __restrict, size_t, const char* __restrict, ...) __printflike(3, 4) OMBREL_MACOS(10.0);
int vfscanf(FILE* __restrict, const char* __restrict, va_list) __scanflike(2, 0) OMBREL_MACOS(10.0);
int vscanf(const char* __restrict, va_list) __scanflike(1, 0) OMBREL_MACOS(10.0);
int vsnprintf(char* __restrict, size_t, const char* __restrict, va_list) __printflike(3, 0) OMBREL_MACOS(10.0);
int vsscanf(const char* __restrict, const char* __restrict, va_list) __scanflike(2, 0) OMBREL_MACOS(10.0);

// POSIX and Darwin.
char* ctermid(char*) OMBREL_MACOS(10.0);
FILE* fdopen(int, const char*) OMBREL_MACOS(10.0);
int fileno(FILE*) OMBREL_MACOS(10.0);
int pclose(FILE*) OMBREL_MACOS(10.0);
FILE* popen(const char*, const char*) OMBREL_MACOS(10.0);
int getc_unlocked(FILE*) OMBREL_MACOS(10.0);
int getchar_unlocked(void) OMBREL_MACOS(10.0);
int putc_unlocked(int, FILE*) OMBREL_MACOS(10.0);
int putchar_unlocked(int) OMBREL_MACOS(10.0);
void flockfile(FILE*) OMBREL_MACOS(10.0);
int ftrylockfile(FILE*) OMBREL_MACOS(10.0);
void funlockfile(FILE*) OMBREL_MACOS(10.0);
int fseeko(FILE* __stream, off_t __offset, int __whence) OMBREL_MACOS(10.0);
off_t ftello(FILE* __stream) OMBREL_MACOS(10.0);
char* tempnam(const char* __dir, const char* __prefix) OMBREL_MACOS(10.0);
int asprintf(char** __restrict, const char* __restrict, ...) __printflike(2, 3) OMBREL_MACOS(10.0);
int vasprintf(char** __restrict, const char* __restrict, va_list) __printflike(2, 0) OMBREL_MACOS(10.0);
FILE* funopen(const void*, int (*)(void*, char*, int), int (*)(void*, const char*, int), fpos_t (*)(void*, fpos_t, int),
              int (*)(void*)) OMBREL_MACOS(10.0);
int dprintf(int, const char* __restrict, ...) __printflike(2, 3) OMBREL_MACOS(10.7);
int vdprintf(int, const char* __restrict, va_list) __printflike(2, 0) OMBREL_MACOS(10.7);
ssize_t getdelim(char** __restrict __linep, size_t* __restrict __linecapp, int __delimiter, FILE* __restrict __stream)
    OMBREL_MACOS(10.7);
ssize_t getline(char** __restrict __linep, size_t* __restrict __linecapp, FILE* __restrict __stream) OMBREL_MACOS(10.7);
FILE* fmemopen(void* __restrict __buf, size_t __size, const char* __restrict __mode) OMBREL_MACOS(10.13);
FILE* open_memstream(char** __bufp, size_t* __sizep) OMBREL_MACOS(10.13);
__END_DECLS
