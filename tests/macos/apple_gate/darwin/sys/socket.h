// Darwin's <sys/socket.h>: addresses carry their length (sa_len) and a family of 8 bits. Not on Darwin: the
// SOCK_CLOEXEC and SOCK_NONBLOCK type flags, accept4, MSG_NOSIGNAL (Darwin: SO_NOSIGPIPE), SOCK_PACKET.
#pragma once

#include <Availability.h>
#include <sys/types.h>
#include <sys/uio.h>

typedef __uint8_t sa_family_t OMBREL_MACOS(10.0);
typedef __darwin_socklen_t socklen_t OMBREL_MACOS(10.0);

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define SOCK_SEQPACKET 5

#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_REUSEPORT 0x0200
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDLOWAT 0x1003
#define SO_RCVLOWAT 0x1004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define SO_NOSIGPIPE 0x1022
#define SOL_SOCKET 0xffff
#define SOMAXCONN 128

#define AF_UNSPEC 0
#define AF_UNIX 1
#define AF_LOCAL AF_UNIX
#define AF_INET 2
#define AF_INET6 30
#define PF_UNSPEC AF_UNSPEC
#define PF_UNIX AF_UNIX
#define PF_LOCAL AF_LOCAL
#define PF_INET AF_INET
#define PF_INET6 AF_INET6

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_EOR 0x8
#define MSG_TRUNC 0x10
#define MSG_CTRUNC 0x20
#define MSG_WAITALL 0x40
#define MSG_DONTWAIT 0x80

#define SHUT_RD 0
#define SHUT_WR 1
#define SHUT_RDWR 2

struct OMBREL_MACOS(10.0) linger {
    int l_onoff;
    int l_linger;
};

struct OMBREL_MACOS(10.0) sockaddr {
    __uint8_t sa_len;
    sa_family_t sa_family;
    char sa_data[14];
};

struct OMBREL_MACOS(10.0) sockaddr_storage {
    __uint8_t ss_len;
    sa_family_t ss_family;
    char __ss_pad1[6];
    __int64_t __ss_align;
    char __ss_pad2[112];
};

struct OMBREL_MACOS(10.0) msghdr {
    void* msg_name;
    socklen_t msg_namelen;
    struct iovec* msg_iov;
    int msg_iovlen;
    void* msg_control;
    socklen_t msg_controllen;
    int msg_flags;
};

__BEGIN_DECLS
int accept(int, struct sockaddr* __restrict, socklen_t* __restrict) OMBREL_MACOS(10.0);
int bind(int, const struct sockaddr*, socklen_t) OMBREL_MACOS(10.0);
int connect(int, const struct sockaddr*, socklen_t) OMBREL_MACOS(10.0);
int getpeername(int, struct sockaddr* __restrict, socklen_t* __restrict) OMBREL_MACOS(10.0);
int getsockname(int, struct sockaddr* __restrict, socklen_t* __restrict) OMBREL_MACOS(10.0);
int getsockopt(int, int, int, void* __restrict, socklen_t* __restrict) OMBREL_MACOS(10.0);
int listen(int, int) OMBREL_MACOS(10.0);
ssize_t recv(int, void*, size_t, int) OMBREL_MACOS(10.0);
ssize_t recvfrom(int, void*, size_t, int, struct sockaddr* __restrict, socklen_t* __restrict) OMBREL_MACOS(10.0);
ssize_t recvmsg(int, struct msghdr*, int) OMBREL_MACOS(10.0);
ssize_t send(int, const void*, size_t, int) OMBREL_MACOS(10.0);
ssize_t sendmsg(int, const struct msghdr*, int) OMBREL_MACOS(10.0);
ssize_t sendto(int, const void*, size_t, int, const struct sockaddr*, socklen_t) OMBREL_MACOS(10.0);
int setsockopt(int, int, int, const void*, socklen_t) OMBREL_MACOS(10.0);
int shutdown(int, int) OMBREL_MACOS(10.0);
int socket(int, int, int) OMBREL_MACOS(10.0);
int socketpair(int, int, int, int*) OMBREL_MACOS(10.0);
__END_DECLS
