#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// MATE: org.mate.background picture-filename, the plain path (not a URI), through
// the gsettings program. Applies when XDG_CURRENT_DESKTOP lists MATE.
SetterMethod mate_setter();

}  // namespace ombrel::desktop
