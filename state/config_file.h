#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "state/data_directory.h"
#include "state/refresh_mode.h"

namespace ombrel {

// Name of the settings file in the data directory.
inline constexpr const char* kConfigFileName = "config.json";

// The exact file text for a mode: a two-space indented one-key object, no
// trailing line break.
std::string config_file_text(RefreshMode mode);

// The `refresh_mode` text of a settings document, or nothing when the text is
// not one JSON value that is an object with exactly one string `refresh_mode`
// (other keys ignored) or an array of exactly one string.
std::optional<std::string> parse_refresh_mode_text(std::string_view text);

// The saved mode; every problem reading the file gives none, silently.
RefreshMode load_config(const DataDirectory& directory);

// Writes the file for the mode and logs the outcome, the failure's text included;
// returns whether the file was written.
bool save_config(const DataDirectory& directory, RefreshMode mode);

}  // namespace ombrel
