#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// A plain X server, as for xwallpaper: `feh --no-fehbg --bg-fill FILE` (no
// ~/.fehbg script is written).
SetterMethod feh_setter();

}  // namespace ombrel::desktop
