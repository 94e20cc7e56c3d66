// Darwin's <strings.h>.
#pragma once

#include <Availability.h>
#include <stddef.h>
#include <sys/cdefs.h>

__BEGIN_DECLS
int bcmp(const void*, const void*, size_t) OMBREL_MACOS(10.0);
void bcopy(const void*, void*, size_t) OMBREL_MACOS(10.0);
void bzero(void*, size_t) OMBREL_MACOS(10.0);
char* index(const char*, int) OMBREL_MACOS(10.0);
char* rindex(const char*, int) OMBREL_MACOS(10.0);
int ffs(int) OMBREL_MACOS(10.0);
int strcasecmp(const char*, const char*) OMBREL_MACOS(10.0);
int strncasecmp(const char*, const char*, size_t) OMBREL_MACOS(10.0);
__END_DECLS
