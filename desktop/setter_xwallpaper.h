#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// A plain X server (DISPLAY set, no Wayland, no desktop with a method of its
// own): `xwallpaper --zoom FILE` paints the root window.
SetterMethod xwallpaper_setter();

}  // namespace ombrel::desktop
