#pragma once

#include "desktop/url_opener.h"

namespace ombrel::desktop {

// `gio open URL`, found on PATH (GLib's tool, present where xdg-utils is not).
// Without gio on PATH it answers `unavailable`.
UrlOpenerMethod gio_opener();

}  // namespace ombrel::desktop
