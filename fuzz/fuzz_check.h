#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ombrel::fuzz {

// Stops the run with a message when a property does not hold; libFuzzer then
// saves the input that broke it.
inline void require(bool holds, const char* property, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n", property);
    if (!detail.empty()) std::fprintf(stderr, "detail: %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace ombrel::fuzz
