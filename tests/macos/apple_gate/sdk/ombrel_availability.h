// Availability as Apple's SDK attaches it to each declaration, for the Apple gate's headers.
// OMBREL_MACOS(10.0) marks what Apple's documentation lists without a version: there since the first macOS.
#pragma once

#define OMBREL_MACOS(version) __attribute__((availability(macos, introduced = version)))
#define OMBREL_MACOS_DEPRECATED(version, deprecated_in, text) \
    __attribute__((availability(macos, introduced = version, deprecated = deprecated_in, message = text)))
