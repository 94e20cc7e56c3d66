// Darwin's <dirent.h>, with the 64-bit inode struct dirent (d_namlen, a name of up to 1024 bytes).
#pragma once

#include <Availability.h>
#include <sys/types.h>

#define DT_UNKNOWN 0
#define DT_FIFO 1
#define DT_CHR 2
#define DT_DIR 4
#define DT_BLK 6
#define DT_REG 8
#define DT_LNK 10
#define DT_SOCK 12
#define DT_WHT 14

struct OMBREL_MACOS(10.0) dirent {
    __uint64_t d_ino;
    __uint64_t d_seekoff;
    __uint16_t d_reclen;
    __uint16_t d_namlen;
    __uint8_t d_type;
    char d_name[1024];
};

struct _telldir;
typedef struct OMBREL_MACOS(10.0) {
    int __dd_fd;
    long __dd_loc;
    long __dd_size;
    char* __dd_buf;
    int __dd_len;
    long __dd_seek;
    long __padding;
    int __dd_flags;
    __darwin_pthread_mutex_t __dd_lock;
    struct _telldir* __dd_td;
} DIR OMBREL_MACOS(10.0);

__BEGIN_DECLS
int closedir(DIR*) OMBREL_MACOS(10.0);
DIR* opendir(const char*) OMBREL_MACOS(10.0);
struct dirent* readdir(DIR*) OMBREL_MACOS(10.0);
int readdir_r(DIR*, struct dirent*, struct dirent**) OMBREL_MACOS(10.0);
void rewinddir(DIR*) OMBREL_MACOS(10.0);
void seekdir(DIR*, long) OMBREL_MACOS(10.0);
long telldir(DIR*) OMBREL_MACOS(10.0);
int dirfd(DIR* dirp) OMBREL_MACOS(10.8);
DIR* fdopendir(int) OMBREL_MACOS(10.10);
int alphasort(const struct dirent**, const struct dirent**) OMBREL_MACOS(10.0);
int scandir(const char*, struct dirent***, int (*)(const struct dirent*),
            int (*)(const struct dirent**, const struct dirent**)) OMBREL_MACOS(10.0);
__END_DECLS
