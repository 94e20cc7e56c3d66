// Darwin's <AvailabilityMacros.h>: GoogleTest's headers include it on macOS; the deployment target as
// MAC_OS_X_VERSION_MIN_REQUIRED.
#pragma once

#include <Availability.h>

#define MAC_OS_X_VERSION_10_13 101300
#define MAC_OS_X_VERSION_10_15 101500
#define MAC_OS_X_VERSION_MIN_REQUIRED __MAC_OS_X_VERSION_MIN_REQUIRED
#define MAC_OS_X_VERSION_MAX_ALLOWED __MAC_OS_X_VERSION_MAX_ALLOWED
