#include "tray/menu_id_text.h"

#include <cstdio>

namespace ombrel {

std::string menu_id_debug_text(std::string_view id) {
    std::string out = "MenuId(\"";
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char buffer[12];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(byte));
                    out += buffer;
                } else {
                    out.push_back(c);  // printable ASCII and UTF-8 bytes as they are
                }
        }
    }
    out += "\")";
    return out;
}

}  // namespace ombrel
