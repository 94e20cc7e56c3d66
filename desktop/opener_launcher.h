#pragma once

#include <string>

#include "base/result.h"
#include "desktop/url_opener.h"

namespace ombrel::desktop {

// The system's URL launcher, by absolute path: /usr/bin/open on macOS, /usr/bin/xdg-open elsewhere.
const char* url_launcher_program();

// run_launcher with the URL as the one argument.
Status open_url_with(const std::string& launcher, const std::string& url, const LateFailure& late_failure);

// The method-table entry: the system's launcher by its absolute path, always tried.
UrlOpenerMethod launcher_opener();

}  // namespace ombrel::desktop
