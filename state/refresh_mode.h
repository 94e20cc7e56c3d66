#pragma once

#include <string_view>

namespace ombrel {

// The selected picture feed, or none.
enum class RefreshMode { none, china, global };

// "china", "global" or "none".
std::string_view to_text(RefreshMode mode);

// Exact, case-sensitive: "china" and "global" map to their feeds, every other text to none.
RefreshMode refresh_mode_from_text(std::string_view text);

}  // namespace ombrel
