// Darwin's <arpa/inet.h>.
#pragma once

#include <Availability.h>
#include <netinet/in.h>

__BEGIN_DECLS
in_addr_t inet_addr(const char*) OMBREL_MACOS(10.0);
int inet_aton(const char*, struct in_addr*) OMBREL_MACOS(10.0);
char* inet_ntoa(struct in_addr) OMBREL_MACOS(10.0);
const char* inet_ntop(int, const void*, char*, socklen_t) OMBREL_MACOS(10.0);
int inet_pton(int, const char*, void*) OMBREL_MACOS(10.0);
__END_DECLS
