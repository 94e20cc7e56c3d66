#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "desktop/url_opener.h"

namespace ombrel::desktop {

// The system's URL launcher, by absolute path: /usr/bin/open on macOS, /usr/bin/xdg-open elsewhere.
const char* url_launcher_program();

// Runs the launcher with the arguments, every standard stream on the null device,
// and waits. Failing to start or wait gives the OS text; a failed run gives
// "Launcher failed with {}". Every URL opener runs its program through this.
Status run_launcher(const std::string& launcher, const std::vector<std::string>& arguments);

// run_launcher with the URL as the one argument.
Status open_url_with(const std::string& launcher, const std::string& url);

// The method-table entry: the system's launcher by its absolute path, always tried.
UrlOpenerMethod launcher_opener();

}  // namespace ombrel::desktop
