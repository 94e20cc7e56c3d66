#pragma once

#include <chrono>
#include <string>

#include "base/result.h"
#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// How long osascript may run. The first run may wait on the system's automation
// permission prompt, so this leaves the user time to answer; beyond it a stuck
// osascript would hold the menu for ever.
inline constexpr std::chrono::milliseconds kSetWallpaperTimeLimit{std::chrono::seconds(120)};

// Makes the image file the picture of every desktop by running `osascript`
// (looked up on PATH). Logs "Wallpaper set successfully on macOS" on success.
Status set_wallpaper(const std::string& path);

// The same with another limit; a child still running at the limit is killed and
// the error says so.
Status set_wallpaper(const std::string& path, std::chrono::milliseconds time_limit);

// The one-line AppleScript that sets the picture of every desktop to `path`,
// with each backslash and double quote of the path escaped.
std::string applescript_for_path(const std::string& path);

// The method-table entry: always tried, always applies.
SetterMethod osascript_setter();

}  // namespace ombrel::desktop
