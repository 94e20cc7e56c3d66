// Darwin's <sys/stat.h>: struct stat with Darwin's 64-bit inode layout and its times as st_atimespec,
// st_mtimespec, st_ctimespec and st_birthtimespec (no st_atim/st_mtim, the POSIX 2008 names Linux has).
#pragma once

#include <Availability.h>
#include <sys/types.h>
#include <time.h>

struct OMBREL_MACOS(10.0) stat {
    dev_t st_dev;
    mode_t st_mode;
    nlink_t st_nlink;
    __darwin_ino64_t st_ino;
    uid_t st_uid;
    gid_t st_gid;
    dev_t st_rdev;
    struct timespec st_atimespec;
    struct timespec st_mtimespec;
    struct timespec st_ctimespec;
    struct timespec st_birthtimespec;
    off_t st_size;
    blkcnt_t st_blocks;
    blksize_t st_blksize;
    __uint32_t st_flags;
    __uint32_t st_gen;
    __int32_t st_lspare;
    __int64_t st_qspare[2];
};
#define st_atime st_atimespec.tv_sec
#define st_mtime st_mtimespec.tv_sec
#define st_ctime st_ctimespec.tv_sec
#define st_birthtime st_birthtimespec.tv_sec

#define S_IFMT 0170000
#define S_IFIFO 0010000
#define S_IFCHR 0020000
#define S_IFDIR 0040000
#define S_IFBLK 0060000
#define S_IFREG 0100000
#define S_IFLNK 0120000
#define S_IFSOCK 0140000
#define S_IRWXU 0000700
#define S_IRUSR 0000400
#define S_IWUSR 0000200
#define S_IXUSR 0000100
#define S_IRWXG 0000070
#define S_IRGRP 0000040
#define S_IWGRP 0000020
#define S_IXGRP 0000010
#define S_IRWXO 0000007
#define S_IROTH 0000004
#define S_IWOTH 0000002
#define S_IXOTH 0000001
#define S_ISUID 0004000
#define S_ISGID 0002000
#define S_ISVTX 0001000
#define S_ISBLK(m) (((m)&S_IFMT) == S_IFBLK)
#define S_ISCHR(m) (((m)&S_IFMT) == S_IFCHR)
#define S_ISDIR(m) (((m)&S_IFMT) == S_IFDIR)
#define S_ISFIFO(m) (((m)&S_IFMT) == S_IFIFO)
#define S_ISREG(m) (((m)&S_IFMT) == S_IFREG)
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)
#define UTIME_NOW -1
#define UTIME_OMIT -2

__BEGIN_DECLS
int chmod(const char*, mode_t) OMBREL_MACOS(10.0);
int fchmod(int, mode_t) OMBREL_MACOS(10.0);
int fstat(int, struct stat*) OMBREL_MACOS(10.0);
int lstat(const char*, struct stat*) OMBREL_MACOS(10.0);
int mkdir(const char*, mode_t) OMBREL_MACOS(10.0);
int mkfifo(const char*, mode_t) OMBREL_MACOS(10.0);
int stat(const char*, struct stat*) OMBREL_MACOS(10.0);
mode_t umask(mode_t) OMBREL_MACOS(10.0);
int chflags(const char*, __uint32_t) OMBREL_MACOS(10.0);
int fchflags(int, __uint32_t) OMBREL_MACOS(10.0);
int fchmodat(int, const char*, mode_t, int) OMBREL_MACOS(10.10);
int fstatat(int, const char*, struct stat*, int) OMBREL_MACOS(10.10);
int mkdirat(int, const char*, mode_t) OMBREL_MACOS(10.10);
int futimens(int __fd, const struct timespec __times[2]) OMBREL_MACOS(10.13);
int utimensat(int __fd, const char* __path, const struct timespec __times[2], int __flag) OMBREL_MACOS(10.13);
__END_DECLS
