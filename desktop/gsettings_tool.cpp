#include "desktop/gsettings_tool.h"

#include <cstdio>
#include <optional>
#include <set>

#include "base/utf8.h"
#include "desktop/picture_program.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "gsettings";

std::set<std::string> lines_of(const std::string& text) {
    std::set<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.insert(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Whether the key is locked (a dconf lock, a mandatory setting): `gsettings writable` answers
// "false" for it. Asked only after a failed set, so the usual road runs one program per key.
bool key_is_locked(const std::string& program, const std::string& schema, const std::string& key) {
    auto writable = run_setter_program(kTool, program, {"writable", schema, key});
    return writable && lines_of(writable.value()).contains("false");
}

}  // namespace

std::string gvariant_string_literal(std::string_view text) {
    std::string out = "'";
    out.reserve(text.size() + 2);
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\'' || c == '\\') {
            out.push_back('\\');
            out.push_back(byte);
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            out.push_back(byte);
        }
    }
    out.push_back('\'');
    return out;
}

Status set_picture_with_gsettings(const std::string& schema, const std::vector<GSettingsString>& values) {
    auto program = find_setter_program(kTool);
    if (!program) return program.error_record();
    // gsettings itself crashes on a string that is not UTF-8.
    for (const auto& value : values)
        if (!is_valid_utf8(value.value)) return setter_failure(kTool, "the picture's path is not valid UTF-8");

    std::optional<std::set<std::string>> keys;
    for (const auto& value : values) {
        if (!value.optional) continue;
        auto listed = run_setter_program(kTool, program.value(), {"list-keys", schema});
        if (!listed) return listed.error_record();
        keys = lines_of(listed.value());
        break;
    }
    for (const auto& value : values) {
        if (value.optional && keys && !keys->contains(value.key)) continue;
        auto set = run_setter_program(kTool, program.value(),
                                      {"set", schema, value.key, gvariant_string_literal(value.value)});
        if (!set) {
            if (key_is_locked(program.value(), schema, value.key)) return make_refused(set.error());
            return set.error_record();
        }
    }
    log_setter_success(kTool);
    return {};
}

}  // namespace ombrel::desktop
