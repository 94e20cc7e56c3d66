#pragma once

#include "base/result.h"
#include "shell/menu.h"
#include "shell/shell.h"
#include "state/refresh_mode.h"

namespace ombrel {

// The six items of the tray menu for a mode and the launch-at-login flag.
shell::MenuModel build_tray_menu(RefreshMode mode, bool autostart_enabled);

// Creates the one tray icon with the default window icon and the menu for the restored mode.
Result<shell::TrayIcon> create_tray_icon(shell::App& app, RefreshMode mode);

// Replaces the tray icon's whole menu.
Status rebuild_tray_menu(shell::App& app, const shell::TrayIcon& tray, RefreshMode mode, bool autostart_enabled);

}  // namespace ombrel
