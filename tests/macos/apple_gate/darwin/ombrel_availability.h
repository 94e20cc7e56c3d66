// Availability as Apple's SDK attaches it to each declaration, for the Apple gate's headers (darwin/ and sdk/).
// OMBREL_MACOS(10.0) marks what Apple's headers and documentation list without a version: there since the first
// macOS. Every declaration in the gate's headers carries one of these (apple_gate.py, part headers; sdk/README.md).
#pragma once

#define OMBREL_MACOS(version) __attribute__((availability(macos, introduced = version)))
#define OMBREL_MACOS_DEPRECATED(version, deprecated_in, text) \
    __attribute__((availability(macos, introduced = version, deprecated = deprecated_in, message = text)))
// What Apple's headers mark __API_UNAVAILABLE(macos) or declare only for other systems.
#define OMBREL_NOT_ON_MACOS __attribute__((availability(macos, unavailable)))
