// Darwin's <sys/un.h>: a socket path holds 104 bytes (108 on Linux); there is no abstract namespace.
#pragma once

#include <Availability.h>
#include <sys/socket.h>

struct OMBREL_MACOS(10.0) sockaddr_un {
    unsigned char sun_len;
    sa_family_t sun_family;
    char sun_path[104];
};
