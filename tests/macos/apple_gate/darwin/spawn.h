// Darwin's <spawn.h>: the file actions and attributes are opaque pointers. Darwin's own additions:
// POSIX_SPAWN_CLOEXEC_DEFAULT (close every descriptor the file actions do not name), addinherit_np (10.7) and
// addchdir_np (10.15: below that, a child changes its directory some other way).
#pragma once

#include <Availability.h>
#include <signal.h>
#include <sys/types.h>

typedef void* posix_spawnattr_t OMBREL_MACOS(10.0);
typedef void* posix_spawn_file_actions_t OMBREL_MACOS(10.0);

#define POSIX_SPAWN_RESETIDS 0x0001
#define POSIX_SPAWN_SETPGROUP 0x0002
#define POSIX_SPAWN_SETSIGDEF 0x0004
#define POSIX_SPAWN_SETSIGMASK 0x0008
#define POSIX_SPAWN_SETEXEC 0x0040
#define POSIX_SPAWN_START_SUSPENDED 0x0080
#define POSIX_SPAWN_SETSID 0x0400
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000

__BEGIN_DECLS
int posix_spawn(pid_t* __restrict, const char* __restrict, const posix_spawn_file_actions_t*,
                const posix_spawnattr_t* __restrict, char* const __argv[], char* const __envp[]) OMBREL_MACOS(10.5);
int posix_spawnp(pid_t* __restrict, const char* __restrict, const posix_spawn_file_actions_t*,
                 const posix_spawnattr_t* __restrict, char* const __argv[], char* const __envp[]) OMBREL_MACOS(10.5);
int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t*, int) OMBREL_MACOS(10.5);
int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t*, int, int) OMBREL_MACOS(10.5);
int posix_spawn_file_actions_addopen(posix_spawn_file_actions_t* __restrict, int, const char* __restrict, int, mode_t)
    OMBREL_MACOS(10.5);
int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t*) OMBREL_MACOS(10.5);
int posix_spawn_file_actions_init(posix_spawn_file_actions_t*) OMBREL_MACOS(10.5);
int posix_spawn_file_actions_addinherit_np(posix_spawn_file_actions_t*, int) OMBREL_MACOS(10.7);
int posix_spawn_file_actions_addchdir_np(posix_spawn_file_actions_t*, const char* __restrict) OMBREL_MACOS(10.15);
int posix_spawn_file_actions_addfchdir_np(posix_spawn_file_actions_t*, int) OMBREL_MACOS(10.15);
int posix_spawnattr_destroy(posix_spawnattr_t*) OMBREL_MACOS(10.5);
int posix_spawnattr_getflags(const posix_spawnattr_t* __restrict, short* __restrict) OMBREL_MACOS(10.5);
int posix_spawnattr_getpgroup(const posix_spawnattr_t* __restrict, pid_t* __restrict) OMBREL_MACOS(10.5);
int posix_spawnattr_getsigdefault(const posix_spawnattr_t* __restrict, sigset_t* __restrict) OMBREL_MACOS(10.5);
int posix_spawnattr_getsigmask(const posix_spawnattr_t* __restrict, sigset_t* __restrict) OMBREL_MACOS(10.5);
int posix_spawnattr_init(posix_spawnattr_t*) OMBREL_MACOS(10.5);
int posix_spawnattr_setflags(posix_spawnattr_t*, short) OMBREL_MACOS(10.5);
int posix_spawnattr_setpgroup(posix_spawnattr_t*, pid_t) OMBREL_MACOS(10.5);
int posix_spawnattr_setsigdefault(posix_spawnattr_t* __restrict, const sigset_t* __restrict) OMBREL_MACOS(10.5);
int posix_spawnattr_setsigmask(posix_spawnattr_t* __restrict, const sigset_t* __restrict) OMBREL_MACOS(10.5);
__END_DECLS
