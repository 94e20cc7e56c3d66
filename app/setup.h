#pragma once

#include "menu/tray_app.h"
#include "shell/icon.h"
#include "state/refresh_mode.h"

namespace ombrel {

// The set-up step, run once on the main thread when the event loop is ready: the
// tray icon with the menu for `start_mode`, then the restore of the saved feed
// with its worker. A tray icon that cannot be made ends the program with
// "Failed to setup app: {}".
void run_setup(TrayApp& app, const shell::Icon& icon, RefreshMode start_mode);

}  // namespace ombrel
