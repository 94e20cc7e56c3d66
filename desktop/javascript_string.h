#pragma once

#include <string>
#include <string_view>

namespace ombrel::desktop {

// `text` as a double-quoted JavaScript string literal that evaluates to exactly
// the text: backslash and double quote escaped, line breaks (LF, CR, U+2028,
// U+2029) and every other control character as \n, \r or \uXXXX. The result is
// also a valid JSON string. Bytes that are not valid UTF-8 are passed through.
std::string javascript_string_literal(std::string_view text);

}  // namespace ombrel::desktop
