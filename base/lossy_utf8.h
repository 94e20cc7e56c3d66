#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// The bytes as UTF-8 text, with each ill-formed sequence replaced by U+FFFD.
// A sequence is replaced as its maximal subpart: the longest prefix that could
// still have begun a well-formed character, or else a single byte.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace ombrel
