#include "state/refresh_mode.h"

namespace ombrel {

std::string_view to_text(RefreshMode mode) {
    switch (mode) {
        case RefreshMode::china: return "china";
        case RefreshMode::global: return "global";
        case RefreshMode::none: break;
    }
    return "none";
}

RefreshMode refresh_mode_from_text(std::string_view text) {
    if (text == "china") return RefreshMode::china;
    if (text == "global") return RefreshMode::global;
    return RefreshMode::none;
}

}  // namespace ombrel
