#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ombrel::desktop {

// One string key to set: `optional` keys are set only where the schema has them
// (older versions of a desktop lack some).
struct GSettingsString {
    std::string key;
    std::string value;
    bool optional = false;
};

// `text` as a GVariant text-format string literal: single-quoted, with backslash,
// single quote and control characters escaped.
std::string gvariant_string_literal(std::string_view text);

// Sets string keys of one schema through the `gsettings` program, in order:
// `gsettings list-keys SCHEMA` first when a key is optional, then one
// `gsettings set SCHEMA KEY 'VALUE'` per key. No gsettings on PATH answers
// `unavailable`; a failing run is reported as "Failed to set wallpaper with
// gsettings: {}", of the kind `refused` when `gsettings writable` then says the
// key cannot be written (locked by dconf or by an administrator). Logs "Wallpaper set successfully with gsettings" once
// all are set.
Status set_picture_with_gsettings(const std::string& schema, const std::vector<GSettingsString>& values);

}  // namespace ombrel::desktop
