#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// GNOME and the desktops that keep their picture in GNOME's settings (Unity,
// Budgie, Pantheon): org.gnome.desktop.background picture-uri and, where the
// schema has it (GNOME 42 and later), picture-uri-dark, both as file:// URIs,
// through the gsettings program. Applies when XDG_CURRENT_DESKTOP lists one of them.
SetterMethod gnome_setter();

}  // namespace ombrel::desktop
