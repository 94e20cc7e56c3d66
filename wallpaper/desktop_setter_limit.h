#pragma once

#include <chrono>
#include <string>

#include "app/result.h"

namespace ombrel {

// How long set_wallpaper lets osascript run. The first run may wait on the
// system's automation permission prompt, so this leaves the user time to answer;
// beyond it a stuck osascript would hold the menu for ever.
inline constexpr std::chrono::milliseconds kSetWallpaperTimeLimit{std::chrono::seconds(120)};

// set_wallpaper with another limit; a child still running at the limit is
// killed and the error says so.
Status set_wallpaper(const std::string& path, std::chrono::milliseconds time_limit);

}  // namespace ombrel
