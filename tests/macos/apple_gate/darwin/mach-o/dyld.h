// Darwin's <mach-o/dyld.h>, the one function the macOS edition uses.
#pragma once

#include <Availability.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
int _NSGetExecutablePath(char* buf, uint32_t* bufsize) OMBREL_MACOS(10.2);
#ifdef __cplusplus
}
#endif
