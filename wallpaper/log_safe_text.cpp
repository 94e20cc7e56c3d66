#include "wallpaper/log_safe_text.h"

#include <algorithm>

#include "base/quote.h"

namespace ombrel {

std::string log_safe_text(std::string_view text) {
    const bool has_control = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return has_control ? quote_text(text) : std::string(text);
}

}  // namespace ombrel
