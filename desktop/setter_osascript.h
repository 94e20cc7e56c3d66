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
// When macOS refused the Apple events (osascript's error -1743), logs
// kAutomationRefusedAdvice at Warn before handing the failure back as a `refused` error.
Status set_wallpaper(const std::string& path);

// The same with another limit; a child still running at the limit is killed and
// the error says so.
Status set_wallpaper(const std::string& path, std::chrono::milliseconds time_limit);

// Where the user allows the app to send Apple events again.
inline constexpr const char* kAutomationRefusedAdvice =
    "macOS refused the Apple events that set the desktop picture: allow the app to control System Events in "
    "System Settings › Privacy & Security › Automation (on macOS 10.14 to 12: System Preferences › "
    "Security & Privacy › Privacy › Automation)";

// The one-line AppleScript that sets the picture of every desktop to `path`,
// with each backslash and double quote of the path escaped.
std::string applescript_for_path(const std::string& path);

// The method-table entry: always tried, always applies.
SetterMethod osascript_setter();

}  // namespace ombrel::desktop
