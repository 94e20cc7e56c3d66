#pragma once

#include <string>

#include "app/result.h"

namespace ombrel {

// The system's URL launcher, by absolute path: /usr/bin/open on macOS, /usr/bin/xdg-open elsewhere.
const char* url_launcher_program();

// Opens the wallpaper service's website with the system's URL launcher and waits for it.
Status open_website();

// Runs `launcher url` with every standard stream on the null device and waits.
// Failing to start or wait gives the OS text; a failed run gives "Launcher failed with {}".
Status open_url_with(const std::string& launcher, const std::string& url);

}  // namespace ombrel
