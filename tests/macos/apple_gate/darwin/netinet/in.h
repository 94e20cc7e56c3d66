// Darwin's <netinet/in.h>, with the byte-order functions of Darwin's <sys/_endian.h> (macros there).
#pragma once

#include <Availability.h>
#include <stdint.h>
#include <sys/socket.h>

typedef __uint16_t in_port_t OMBREL_MACOS(10.0);
typedef __uint32_t in_addr_t OMBREL_MACOS(10.0);

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41
#define IPV6_V6ONLY 27
#define INADDR_ANY (u_int32_t)0x00000000
#define INADDR_LOOPBACK (u_int32_t)0x7f000001
#define INADDR_BROADCAST (u_int32_t)0xffffffff
#define INADDR_NONE 0xffffffff
#define INET_ADDRSTRLEN 16
#define INET6_ADDRSTRLEN 46

struct OMBREL_MACOS(10.0) in_addr {
    in_addr_t s_addr;
};

struct OMBREL_MACOS(10.0) sockaddr_in {
    __uint8_t sin_len;
    sa_family_t sin_family;
    in_port_t sin_port;
    struct in_addr sin_addr;
    char sin_zero[8];
};

typedef struct OMBREL_MACOS(10.0) in6_addr {
    union {
        __uint8_t __u6_addr8[16];
        __uint16_t __u6_addr16[8];
        __uint32_t __u6_addr32[4];
    } __u6_addr;
} in6_addr_t OMBREL_MACOS(10.0);
#define s6_addr __u6_addr.__u6_addr8

struct OMBREL_MACOS(10.0) sockaddr_in6 {
    __uint8_t sin6_len;
    sa_family_t sin6_family;
    in_port_t sin6_port;
    __uint32_t sin6_flowinfo;
    struct in6_addr sin6_addr;
    __uint32_t sin6_scope_id;
};

__BEGIN_DECLS
extern const struct in6_addr in6addr_any OMBREL_MACOS(10.0);
extern const struct in6_addr in6addr_loopback OMBREL_MACOS(10.0);
__END_DECLS

#define ntohs(x) ((__uint16_t)__builtin_bswap16((__uint16_t)(x)))
#define htons(x) ((__uint16_t)__builtin_bswap16((__uint16_t)(x)))
#define ntohl(x) ((__uint32_t)__builtin_bswap32((__uint32_t)(x)))
#define htonl(x) ((__uint32_t)__builtin_bswap32((__uint32_t)(x)))
