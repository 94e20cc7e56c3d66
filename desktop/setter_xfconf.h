#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// XFCE: through the Xfconf daemon on the session bus (org.xfce.Xfconf at
// /org/xfce/Xfconf), sets every /backdrop/screen0/monitor*/workspace*/last-image
// property of the channel xfce4-desktop to the plain path. Before xfdesktop has
// ever run there are none: then one is created for every workspace (xfwm4's
// /general/workspace_count, else 1) of every active monitor that
// `xrandr --listactivemonitors` names (else the single monitor "screen", the name
// an X server without RandR outputs gives). Applies when XDG_CURRENT_DESKTOP lists XFCE.
SetterMethod xfconf_setter();

// Whether a property of xfce4-desktop is one monitor's picture of one workspace.
bool is_last_image_property(std::string_view property);

// The output names in `xrandr --listactivemonitors` output, in its order.
std::vector<std::string> active_monitor_outputs(std::string_view xrandr_output);

}  // namespace ombrel::desktop
