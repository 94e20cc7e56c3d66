#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// Text that may carry what the service sent (an answer the decoder echoes in
// its error, a URL), made safe for one log line: unchanged when it holds no C0
// control character or DEL, otherwise the whole text quoted with those
// characters escaped, so it can neither break the line nor drive a terminal.
std::string log_safe_text(std::string_view text);

}  // namespace ombrel
