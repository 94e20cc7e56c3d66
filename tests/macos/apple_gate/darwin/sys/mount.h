// Darwin's <sys/mount.h>: statfs with the 64-bit struct statfs (no statvfs here: that is <sys/statvfs.h>), and
// mount/unmount with Darwin's arguments.
#pragma once

#include <Availability.h>
#include <sys/types.h>

typedef struct OMBREL_MACOS(10.0) fsid {
    __int32_t val[2];
} fsid_t OMBREL_MACOS(10.0);

#define MFSTYPENAMELEN 16
#define MAXPATHLEN 1024
#define MNT_RDONLY 0x00000001
#define MNT_NOSUID 0x00000008
#define MNT_FORCE 0x00080000

struct OMBREL_MACOS(10.0) statfs {
    __uint32_t f_bsize;
    __int32_t f_iosize;
    __uint64_t f_blocks;
    __uint64_t f_bfree;
    __uint64_t f_bavail;
    __uint64_t f_files;
    __uint64_t f_ffree;
    fsid_t f_fsid;
    uid_t f_owner;
    __uint32_t f_type;
    __uint32_t f_flags;
    __uint32_t f_fssubtype;
    char f_fstypename[MFSTYPENAMELEN];
    char f_mntonname[MAXPATHLEN];
    char f_mntfromname[MAXPATHLEN];
    __uint32_t f_flags_ext;
    __uint32_t f_reserved[7];
};

__BEGIN_DECLS
int statfs(const char*, struct statfs*) OMBREL_MACOS(10.0);
int fstatfs(int, struct statfs*) OMBREL_MACOS(10.0);
int mount(const char*, const char*, int, void*) OMBREL_MACOS(10.0);
int unmount(const char*, int) OMBREL_MACOS(10.0);
__END_DECLS
