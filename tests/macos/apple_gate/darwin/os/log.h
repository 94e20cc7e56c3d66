// Darwin's <os/log.h>, what the macOS edition uses, with the availability the SDK gives it.
#pragma once

#include <Availability.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct os_log_s* os_log_t OMBREL_MACOS(10.12);

typedef uint8_t os_log_type_t OMBREL_MACOS(10.12);
enum {
    OS_LOG_TYPE_DEFAULT OMBREL_MACOS(10.12) = 0x00,
    OS_LOG_TYPE_INFO OMBREL_MACOS(10.12) = 0x01,
    OS_LOG_TYPE_DEBUG OMBREL_MACOS(10.12) = 0x02,
    OS_LOG_TYPE_ERROR OMBREL_MACOS(10.12) = 0x10,
    OS_LOG_TYPE_FAULT OMBREL_MACOS(10.12) = 0x11,
};

OMBREL_MACOS(10.12) os_log_t os_log_create(const char* subsystem, const char* category);

OMBREL_MACOS(10.12) void _os_log_impl(void* dso, os_log_t log, os_log_type_t type, const char* format, ...);

#ifdef __cplusplus
}
#endif

// The SDK's macro takes a string literal as its format; so does this one.
#define os_log_with_type(log, type, format, ...) _os_log_impl(0, log, type, "" format "", ##__VA_ARGS__)
