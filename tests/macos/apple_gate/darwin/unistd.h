// Darwin's <unistd.h>. Not on Darwin: pipe2, dup3, execvpe, gettid, close_range, and a declared `environ` (a
// program declares it itself, or calls _NSGetEnviron).
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <sys/types.h>

#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#define F_OK 0
#define X_OK (1 << 0)
#define W_OK (1 << 1)
#define R_OK (1 << 2)
#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif
#define F_ULOCK 0
#define F_LOCK 1
#define F_TLOCK 2
#define F_TEST 3

#define _POSIX_VERSION 200112L
#define _POSIX_THREADS 200112L
#define _POSIX_TIMERS (-1)
#define _POSIX_MONOTONIC_CLOCK (-1)
#define _POSIX_SPAWN 200112L

#define _PC_LINK_MAX 1
#define _PC_MAX_CANON 2
#define _PC_MAX_INPUT 3
#define _PC_NAME_MAX 4
#define _PC_PATH_MAX 5
#define _PC_PIPE_BUF 6

#define _SC_ARG_MAX 1
#define _SC_CHILD_MAX 2
#define _SC_CLK_TCK 3
#define _SC_NGROUPS_MAX 4
#define _SC_OPEN_MAX 5
#define _SC_PAGESIZE 29
#define _SC_PAGE_SIZE _SC_PAGESIZE
#define _SC_NPROCESSORS_CONF 57
#define _SC_NPROCESSORS_ONLN 58
#define _SC_GETGR_R_SIZE_MAX 70
#define _SC_GETPW_R_SIZE_MAX 71
#define _SC_HOST_NAME_MAX 72
#define _SC_PHYS_PAGES 200

__BEGIN_DECLS
void _exit(int) __dead2 OMBREL_MACOS(10.0);
int access(const char*, int) OMBREL_MACOS(10.0);
unsigned int alarm(unsigned int) OMBREL_MACOS(10.0);
int chdir(const char*) OMBREL_MACOS(10.0);
int chown(const char*, uid_t, gid_t) OMBREL_MACOS(10.0);
int chroot(const char*) OMBREL_MACOS(10.0);
int close(int) OMBREL_MACOS(10.0);
int dup(int) OMBREL_MACOS(10.0);
int dup2(int, int) OMBREL_MACOS(10.0);
int execl(const char* __path, const char* __arg0, ...) OMBREL_MACOS(10.0);
int execle(const char* __path, const char* __arg0, ...) OMBREL_MACOS(10.0);
int execlp(const char* __file, const char* __arg0, ...) OMBREL_MACOS(10.0);
int execv(const char* __path, char* const* __argv) OMBREL_MACOS(10.0);
int execve(const char* __file, char* const* __argv, char* const* __envp) OMBREL_MACOS(10.0);
int execvp(const char* __file, char* const* __argv) OMBREL_MACOS(10.0);
int execvP(const char* __file, const char* __searchpath, char* const* __argv) OMBREL_MACOS(10.5);
int fchdir(int) OMBREL_MACOS(10.0);
int fchown(int, uid_t, gid_t) OMBREL_MACOS(10.0);
pid_t fork(void) OMBREL_MACOS(10.0);
long fpathconf(int, int) OMBREL_MACOS(10.0);
int fsync(int) OMBREL_MACOS(10.0);
int ftruncate(int, off_t) OMBREL_MACOS(10.0);
char* getcwd(char*, size_t) OMBREL_MACOS(10.0);
gid_t getegid(void) OMBREL_MACOS(10.0);
uid_t geteuid(void) OMBREL_MACOS(10.0);
gid_t getgid(void) OMBREL_MACOS(10.0);
int getgroups(int, gid_t[]) OMBREL_MACOS(10.0);
int gethostname(char*, size_t) OMBREL_MACOS(10.0);
char* getlogin(void) OMBREL_MACOS(10.0);
int getlogin_r(char*, size_t) OMBREL_MACOS(10.0);
int getpagesize(void) OMBREL_MACOS(10.0);
pid_t getpgid(pid_t) OMBREL_MACOS(10.0);
pid_t getpgrp(void) OMBREL_MACOS(10.0);
pid_t getpid(void) OMBREL_MACOS(10.0);
pid_t getppid(void) OMBREL_MACOS(10.0);
pid_t getsid(pid_t) OMBREL_MACOS(10.0);
uid_t getuid(void) OMBREL_MACOS(10.0);
int isatty(int) OMBREL_MACOS(10.0);
int lchown(const char*, uid_t, gid_t) OMBREL_MACOS(10.0);
int link(const char*, const char*) OMBREL_MACOS(10.0);
int lockf(int, int, off_t) OMBREL_MACOS(10.0);
off_t lseek(int, off_t, int) OMBREL_MACOS(10.0);
int nice(int) OMBREL_MACOS(10.0);
long pathconf(const char*, int) OMBREL_MACOS(10.0);
int pause(void) OMBREL_MACOS(10.0);
int pipe(int[2]) OMBREL_MACOS(10.0);
ssize_t pread(int __fd, void* __buf, size_t __nbyte, off_t __offset) OMBREL_MACOS(10.0);
ssize_t pwrite(int __fd, const void* __buf, size_t __nbyte, off_t __offset) OMBREL_MACOS(10.0);
ssize_t read(int, void*, size_t) OMBREL_MACOS(10.0);
ssize_t readlink(const char* __restrict, char* __restrict, size_t) OMBREL_MACOS(10.0);
int rmdir(const char*) OMBREL_MACOS(10.0);
int setegid(gid_t) OMBREL_MACOS(10.0);
int seteuid(uid_t) OMBREL_MACOS(10.0);
int setgid(gid_t) OMBREL_MACOS(10.0);
int setpgid(pid_t, pid_t) OMBREL_MACOS(10.0);
pid_t setsid(void) OMBREL_MACOS(10.0);
int setuid(uid_t) OMBREL_MACOS(10.0);
unsigned int sleep(unsigned int) OMBREL_MACOS(10.0);
int symlink(const char*, const char*) OMBREL_MACOS(10.0);
void sync(void) OMBREL_MACOS(10.0);
long sysconf(int) OMBREL_MACOS(10.0);
pid_t tcgetpgrp(int) OMBREL_MACOS(10.0);
int truncate(const char*, off_t) OMBREL_MACOS(10.0);
char* ttyname(int) OMBREL_MACOS(10.0);
int unlink(const char*) OMBREL_MACOS(10.0);
int usleep(useconds_t) OMBREL_MACOS(10.0);
pid_t vfork(void) OMBREL_MACOS(10.0);
ssize_t write(int __fd, const void* __buf, size_t __nbyte) OMBREL_MACOS(10.0);

extern char* optarg OMBREL_MACOS(10.0);
extern int optind OMBREL_MACOS(10.0);
extern int opterr OMBREL_MACOS(10.0);
extern int optopt OMBREL_MACOS(10.0);
int getopt(int, char* const[], const char*) OMBREL_MACOS(10.0);

int faccessat(int, const char*, int, int) OMBREL_MACOS(10.10);
int fchownat(int, const char*, uid_t, gid_t, int) OMBREL_MACOS(10.10);
int linkat(int, const char*, int, const char*, int) OMBREL_MACOS(10.10);
ssize_t readlinkat(int, const char*, char*, size_t) OMBREL_MACOS(10.10);
int symlinkat(const char*, int, const char*) OMBREL_MACOS(10.10);
int unlinkat(int, const char*, int) OMBREL_MACOS(10.10);
__END_DECLS
