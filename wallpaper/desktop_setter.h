#pragma once

#include <string>

#include "app/result.h"

namespace ombrel {

// Makes the image file the picture of every desktop by running `osascript`
// (looked up on PATH). Logs "Wallpaper set successfully on macOS" on success.
Status set_wallpaper(const std::string& path);

// The one-line AppleScript that sets the picture of every desktop to `path`,
// with each backslash and double quote of the path escaped.
std::string applescript_for_path(const std::string& path);

}  // namespace ombrel
