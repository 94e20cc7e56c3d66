#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// Cinnamon: org.cinnamon.desktop.background picture-uri, a file:// URI, through
// the gsettings program. Applies when XDG_CURRENT_DESKTOP lists X-Cinnamon (or Cinnamon).
SetterMethod cinnamon_setter();

}  // namespace ombrel::desktop
