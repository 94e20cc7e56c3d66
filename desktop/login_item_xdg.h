#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "desktop/login_item.h"

namespace ombrel::desktop {

// Launch at login through an XDG autostart entry, the desktop file
// $XDG_CONFIG_HOME/autostart/<id>.desktop (XDG_CONFIG_HOME only when it is an
// absolute path, else ~/.config). Enabling writes it in one step, creating the
// folders; it counts as enabled while it exists and neither hides itself
// (Hidden=true) nor is switched off (X-GNOME-Autostart-enabled=false); disabling
// removes it. Enabling is refused for a program whose path holds a character
// the programs that start autostart entries (GLib, systemd) cannot take: any of
// % \ ' " $ `. Applies wherever a home directory or XDG_CONFIG_HOME is known.
LoginItemMethod xdg_autostart_login_item();

Result<std::string> autostart_file_path(const LoginEntry& entry);

// The Exec value for a command line: each argument quoted as desktop entries'
// Exec rules ask (in double quotes, with `"`, `` ` ``, `$` and
// `\` escaped, when it holds a reserved character), `%` doubled, then written as
// a desktop-file string (each backslash doubled). Fails for text a desktop file
// cannot carry: control characters and invalid UTF-8.
Result<std::string> desktop_entry_exec(const std::vector<std::string>& arguments);

// The whole autostart entry for the entry's program, name and id.
Result<std::string> autostart_entry_text(const LoginEntry& entry);

// Whether an autostart entry's text leaves it enabled.
bool autostart_entry_enabled(std::string_view text);

}  // namespace ombrel::desktop
