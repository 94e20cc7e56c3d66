#include "tray_app/menu_id_text.h"

#include "base/quote.h"

namespace ombrel {

std::string menu_id_debug_text(std::string_view id) { return "MenuId(" + quote_text(id) + ")"; }

}  // namespace ombrel
