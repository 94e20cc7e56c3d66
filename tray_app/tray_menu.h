#pragma once

#include "base/result.h"
#include "desktop/login_item.h"
#include "shell/icon.h"
#include "shell/menu.h"
#include "state/refresh_mode.h"
#include "tray_app/tray_app.h"

namespace ombrel {

// The items of the tray menu (menu_items.h) for a mode and the launch-at-login flag.
shell::MenuModel build_tray_menu(RefreshMode mode, bool autostart_enabled);

// Whether the menu marks launch at login: a failed query reads as off, silently.
bool autostart_shown_enabled(const desktop::LaunchAtLogin& launch_at_login);

// Creates the one tray icon with `icon` and the menu for the restored mode.
Status create_tray_icon(TrayApp& app, const shell::Icon& icon, RefreshMode mode);

// Replaces the tray icon's whole menu with the marks of now: the mode in effect and
// app.autostart_shown. Callable from any lane; no lock is held while the backend takes the
// menu: a rebuild that finds the marks changed meanwhile goes again, so the last menu
// shown has the latest marks whichever lane changed them.
Status rebuild_tray_menu(TrayApp& app);

}  // namespace ombrel
