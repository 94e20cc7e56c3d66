// Apple's <dispatch/dispatch.h>, only what the macOS edition uses, each with the
// availability Apple's documentation gives (see ../README.md).
#pragma once

#include <ombrel_availability.h>

extern "C" {

typedef struct dispatch_queue_s* dispatch_queue_t OMBREL_MACOS(10.6);
typedef struct dispatch_queue_attr_s* dispatch_queue_attr_t OMBREL_MACOS(10.6);

#define DISPATCH_QUEUE_SERIAL nullptr

OMBREL_MACOS(10.6) dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);

}  // extern "C"
