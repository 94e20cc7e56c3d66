#pragma once

#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// A program that paints the root window of a plain X server (DISPLAY set, no
// Wayland, no desktop with a method of its own), given the picture's path
// after its options.
struct RootWindowProgram {
    const char* program;     // found on PATH; its absence steps aside
    const char* options[2];  // unused entries are null
};

// `xwallpaper --zoom FILE`
inline constexpr RootWindowProgram kXwallpaper{"xwallpaper", {"--zoom"}};
// `feh --no-fehbg --bg-fill FILE`: no ~/.fehbg script is written.
inline constexpr RootWindowProgram kFeh{"feh", {"--no-fehbg", "--bg-fill"}};

// The method-table entry for one of the programs above.
SetterMethod root_window_setter(const RootWindowProgram& program);

}  // namespace ombrel::desktop
