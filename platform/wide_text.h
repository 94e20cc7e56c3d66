#pragma once

// UTF-8 <-> UTF-16 at the edge of the Windows API: the program's own text is
// UTF-8 everywhere; only the calls into Windows see wide strings.

#include <string>
#include <string_view>

namespace ombrel::platform {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string from_wide(std::wstring_view utf16);

// A path as Windows writes it: "/" turned into "\", in UTF-16.
std::wstring to_native_path(std::string_view utf8_path);

}  // namespace ombrel::platform
