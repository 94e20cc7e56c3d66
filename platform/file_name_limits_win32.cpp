#include <algorithm>
#include <array>

#include "platform/file_name_limits.h"

namespace ombrel::platform {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and their superscript-digit forms), with or without an extension.
bool names_device(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), upper);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    if (stem.size() >= 4 && (stem.starts_with("COM") || stem.starts_with("LPT"))) {
        const std::string_view digit = std::string_view(stem).substr(3);
        if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
        if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;  // ¹ ² ³
    }
    return false;
}

}  // namespace

std::optional<std::string> file_name_refusal(std::string_view name) {
    if (name.find_first_of("\\:*?\"<>|") != std::string_view::npos)
        return "it holds a character Windows does not allow in a file name";
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return "it ends in a dot or a blank, which Windows drops";
    if (names_device(name)) return "it names a Windows device";
    // "CONFIG~1.JSO" may be the 8.3 short name of another file in the folder.
    for (std::size_t tilde = name.find('~'); tilde != std::string_view::npos; tilde = name.find('~', tilde + 1))
        if (tilde + 1 < name.size() && name[tilde + 1] >= '0' && name[tilde + 1] <= '9')
            return "it may be the short name of another file";
    return std::nullopt;
}

}  // namespace ombrel::platform
