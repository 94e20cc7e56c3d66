#include "wallpaper/file_name_rule.h"

#include <algorithm>

#include "base/format.h"
#include "base/quote.h"
#include "platform/directory_files.h"
#include "state/config_file.h"
#include "state/device_identity.h"
#include "state/single_instance.h"

namespace ombrel {

namespace {

// ASCII letters fold to lower case, and U+017F (long s) to "s", as a
// case-insensitive file system (the default on macOS) folds them when it
// compares these names.
std::string folded_for_compare(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\xC5' && i + 1 < name.size() && name[i + 1] == '\xBF') {
            out += 's';
            ++i;
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

bool holds_control_character(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// A picture stored under the name of the settings or identity file would
// overwrite it (a picture body as identity breaks every later request), one under
// the lock file's name would let a second copy start (and be trimmed as a picture), and one
// named like a temporary file could be a leftover taken for a whole picture, or
// be removed as one.
bool names_own_file(const std::string& file_name) {
    const std::string folded = folded_for_compare(file_name);
    if (folded == kConfigFileName || folded == kDeviceIdentityFileName || folded == kInstanceLockFileName ||
        folded == kPictureRecordFileName)
        return true;
    return std::any_of(kTemporaryFilePrefixes.begin(), kTemporaryFilePrefixes.end(),
                       [&](std::string_view prefix) { return folded.starts_with(prefix); });
}

}  // namespace

Status check_file_name(const std::string& file_name) {
    const bool plain = !file_name.empty() && file_name != "." && file_name != ".." &&
                       file_name.find('/') == std::string::npos && file_name.find('\0') == std::string::npos;
    if (!plain)
        return make_error(format_message("refused wallpaper file name {}: it must be one plain path component",
                                         quote_bytes(file_name)));
    if (holds_control_character(file_name))
        return make_error(
            format_message("refused wallpaper file name {}: it holds a control character", quote_bytes(file_name)));
    if (const auto refusal = platform::file_name_refusal(file_name))
        return make_error(format_message("refused wallpaper file name {}: {}", quote_bytes(file_name), *refusal));
    if (names_own_file(file_name))
        return make_error(format_message("refused wallpaper file name {}: it names one of the program's own files",
                                         quote_bytes(file_name)));
    return {};
}

}  // namespace ombrel
