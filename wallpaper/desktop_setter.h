#pragma once

#include <string>

#include "app/result.h"

namespace ombrel {

// Makes the image file the picture of every desktop by running `osascript`
// (looked up on PATH). Logs "Wallpaper set successfully on macOS" on success.
Status set_wallpaper(const std::string& path);

}  // namespace ombrel
