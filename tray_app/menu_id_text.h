#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// Diagnostic rendering of a menu item id: MenuId("...") with the text quoted and
// escaped, so odd ids stay readable on one log line.
std::string menu_id_debug_text(std::string_view id);

}  // namespace ombrel
