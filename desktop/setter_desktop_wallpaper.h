#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// Windows 8 and later: IDesktopWallpaper sets the picture on every monitor, filling
// each. Unavailable where the class is not registered (older Windows, wine).
SetterMethod desktop_wallpaper_setter();

}  // namespace ombrel::desktop
