#pragma once

#include <string>

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// KDE Plasma: asks the running plasmashell on the session bus
// (org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript) to run a
// script that gives every desktop the image wallpaper plug-in with the picture's
// file:// URI. Applies when XDG_CURRENT_DESKTOP lists KDE.
SetterMethod plasmashell_setter();

// The script for one image URI, the URI written as a JavaScript string literal.
std::string plasma_wallpaper_script(const std::string& image_uri);

}  // namespace ombrel::desktop
