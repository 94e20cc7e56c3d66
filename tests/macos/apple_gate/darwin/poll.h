// Darwin's <poll.h>: no POLLRDHUP (Linux's); a peer's close shows as POLLHUP or a zero-byte read.
#pragma once

#include <Availability.h>
#include <sys/cdefs.h>

#define POLLIN 0x0001
#define POLLPRI 0x0002
#define POLLOUT 0x0004
#define POLLRDNORM 0x0040
#define POLLWRNORM POLLOUT
#define POLLRDBAND 0x0080
#define POLLWRBAND 0x0100
#define POLLERR 0x0008
#define POLLHUP 0x0010
#define POLLNVAL 0x0020

typedef unsigned int nfds_t OMBREL_MACOS(10.0);
struct OMBREL_MACOS(10.0) pollfd {
    int fd;
    short events;
    short revents;
};

__BEGIN_DECLS
int poll(struct pollfd*, nfds_t, int) OMBREL_MACOS(10.0);
__END_DECLS
