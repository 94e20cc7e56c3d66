#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// The bytes in double quotes for a message: printable ASCII as is, quote and
// backslash escaped, \n \t \r, every other byte as \xNN.
std::string quote_bytes(std::string_view bytes);

// Text in double quotes for messages: quote, backslash and control characters
// escaped (\n, \r, \t, \0, else \u{hex}); other characters, UTF-8 included, as they are.
std::string quote_text(std::string_view text);

}  // namespace ombrel
