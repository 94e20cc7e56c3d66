#pragma once

#include <string>
#include <string_view>

namespace ombrel::testing {

// Whole pictures that carry a test's own bytes where decoders pass over them:
// byte for byte what the local test service sends for a route with "picture"
// set to "png" or "jpeg" (tests/support/test_service.py, whole_picture()).

// A 1x1 grey PNG with `payload` in a private "teSt" chunk.
std::string whole_png(std::string_view payload);
// An 8x8 grey JPEG with `payload` in comment segments.
std::string whole_jpeg(std::string_view payload);

// Bytes as hex digits, for a route's "body_hex".
std::string hex_of(std::string_view bytes);

}  // namespace ombrel::testing
