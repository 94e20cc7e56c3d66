// Darwin's <pwd.h>.
#pragma once

#include <Availability.h>
#include <sys/types.h>

struct OMBREL_MACOS(10.0) passwd {
    char* pw_name;
    char* pw_passwd;
    uid_t pw_uid;
    gid_t pw_gid;
    __darwin_time_t pw_change;
    char* pw_class;
    char* pw_gecos;
    char* pw_dir;
    char* pw_shell;
    __darwin_time_t pw_expire;
};

__BEGIN_DECLS
struct passwd* getpwnam(const char*) OMBREL_MACOS(10.0);
struct passwd* getpwuid(uid_t) OMBREL_MACOS(10.0);
int getpwnam_r(const char*, struct passwd*, char*, size_t, struct passwd**) OMBREL_MACOS(10.0);
int getpwuid_r(uid_t, struct passwd*, char*, size_t, struct passwd**) OMBREL_MACOS(10.0);
struct passwd* getpwent(void) OMBREL_MACOS(10.0);
void setpwent(void) OMBREL_MACOS(10.0);
void endpwent(void) OMBREL_MACOS(10.0);
__END_DECLS
