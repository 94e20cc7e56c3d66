#pragma once

#include "desktop/url_opener.h"

namespace ombrel::desktop {

// `xdg-open URL`, found on PATH: the desktop's own choice of browser. Without
// xdg-open on PATH it answers `unavailable`.
UrlOpenerMethod xdg_open_opener();

}  // namespace ombrel::desktop
