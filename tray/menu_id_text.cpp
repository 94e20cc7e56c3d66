#include "tray/menu_id_text.h"

#include "state/utf8.h"

namespace ombrel {

std::string menu_id_debug_text(std::string_view id) { return "MenuId(" + quote_text(id) + ")"; }

}  // namespace ombrel
