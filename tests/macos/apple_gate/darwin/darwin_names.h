// Darwin-only names the macOS edition uses, declared over glibc's headers so the Apple gate
// (tests/macos/apple_gate.py) can compile it for macOS on Linux. Included before every source.
// Each name is declared as Darwin's SDK declares it; nothing here is a stand-in for behaviour.
#pragma once

// glibc's own version macros: Darwin's C library is not glibc, so code that asks for them must
// take its Darwin branch here too.
#include <features.h>
#undef __GLIBC__
#undef __GLIBC_MINOR__

// <Availability.h>: the deployment target, as libraries test it (nlohmann/json leaves out
// std::filesystem below macOS 10.15).
#define __MAC_OS_X_VERSION_MIN_REQUIRED __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__

// <sys/stat.h>: Darwin's spelling of the file times.
#define st_atimespec st_atim
#define st_mtimespec st_mtim
#define st_ctimespec st_ctim

// <spawn.h>: Apple's flag that closes every descriptor the file actions do not name.
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000

// <_ctype.h>: Darwin's character class masks, which libc++'s std::ctype<char> reads there.
#define _CTYPE_A 0x00000100L
#define _CTYPE_C 0x00000200L
#define _CTYPE_D 0x00000400L
#define _CTYPE_G 0x00000800L
#define _CTYPE_L 0x00001000L
#define _CTYPE_P 0x00002000L
#define _CTYPE_S 0x00004000L
#define _CTYPE_U 0x00008000L
#define _CTYPE_X 0x00010000L
#define _CTYPE_B 0x00020000L
#define _CTYPE_R 0x00040000L

// glibc's Linux-only socket flags, which Darwin's <sys/socket.h> lacks (there: socket, accept, then
// fcntl FD_CLOEXEC; SO_NOSIGPIPE or a blocked SIGPIPE). glibc declares them outside _GNU_SOURCE, so
// they are made undeclared names here. pipe2, accept4, dup3 and POLLRDHUP are GNU extensions, which
// the gate leaves closed.
#include <sys/socket.h>
#undef SOCK_CLOEXEC
#undef SOCK_NONBLOCK
#undef MSG_NOSIGNAL
#define SOCK_CLOEXEC linux_only_SOCK_CLOEXEC
#define SOCK_NONBLOCK linux_only_SOCK_NONBLOCK
#define MSG_NOSIGNAL linux_only_MSG_NOSIGNAL

// C functions glibc declares that Darwin's C library has only from a later macOS, or not at all.
// glibc declares them without Apple's availability, so they are marked here as the SDK marks them:
// a call below the version fails (-Wunguarded-availability), as it would on a Mac; one to a function
// macOS lacks fails wherever it is.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
extern "C" {
void* aligned_alloc(size_t alignment, size_t size) noexcept __attribute__((availability(macos, introduced = 10.15)));
int timespec_get(struct timespec* ts, int base) noexcept __attribute__((availability(macos, introduced = 10.15)));
int posix_fallocate(int fd, off_t offset, off_t len) __attribute__((availability(macos, unavailable)));
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remain)
    __attribute__((availability(macos, unavailable)));
}
