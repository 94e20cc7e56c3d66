// Darwin's <os/log.h>, what the macOS edition uses, with the availability the SDK gives it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct os_log_s* os_log_t;

typedef uint8_t os_log_type_t;
enum {
    OS_LOG_TYPE_DEFAULT = 0x00,
    OS_LOG_TYPE_INFO = 0x01,
    OS_LOG_TYPE_DEBUG = 0x02,
    OS_LOG_TYPE_ERROR = 0x10,
    OS_LOG_TYPE_FAULT = 0x11,
};

__attribute__((availability(macos, introduced = 10.12))) os_log_t os_log_create(const char* subsystem,
                                                                                const char* category);

__attribute__((availability(macos, introduced = 10.12))) void _os_log_impl(void* dso, os_log_t log, os_log_type_t type,
                                                                           const char* format, ...);

#ifdef __cplusplus
}
#endif

// The SDK's macro takes a string literal as its format; so does this one.
#define os_log_with_type(log, type, format, ...) _os_log_impl(0, log, type, "" format "", ##__VA_ARGS__)
