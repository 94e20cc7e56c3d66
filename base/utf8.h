#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// Strict UTF-8: rejects overlong forms, surrogates, code points above U+10FFFF
// and truncated sequences.
bool is_valid_utf8(std::string_view bytes);

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the character that starts at byte `pos` and sets `length` to its size
// in bytes; kInvalidCodePoint for a malformed, overlong, surrogate or
// out-of-range sequence.
char32_t decode_utf8_char(std::string_view text, std::size_t pos, std::size_t& length);

// Removes every character with the Unicode White_Space property from both ends.
// The text must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace ombrel
