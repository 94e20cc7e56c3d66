#pragma once

#include <string>

#include "base/result.h"
#include "desktop/desktop_setter.h"

namespace ombrel::desktop {

// Compositors that speak sway's IPC (SWAYSOCK set): `swaymsg output '*' bg FILE fill`.
SetterMethod swaymsg_setter();

// The FILE argument for swaymsg. sway parses the joined command line as its own
// command language (quotes, backslash, `$` variables) and then expands the path
// with wordexp(3), so the path is written as a word both read back unchanged: a
// double-quoted sway string holding single-quoted shell text, with `'`, `"`, `$`
// and spaces escaped outside the single quotes. A line break cannot pass through
// sway's IPC (it splits commands there): such a path is refused.
Result<std::string> sway_path_argument(const std::string& path);

}  // namespace ombrel::desktop
