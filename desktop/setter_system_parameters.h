#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// Every Windows: SystemParametersInfoW(SPI_SETDESKWALLPAPER) sets one picture across
// all monitors, saved in the user's profile (HKCU\Control Panel\Desktop\Wallpaper)
// and announced to running programs.
SetterMethod system_parameters_setter();

}  // namespace ombrel::desktop
