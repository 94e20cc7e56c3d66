#pragma once

#include <string>

#include "shell/icon.h"
#include "state/refresh_mode.h"
#include "tray_app/tray_app.h"

namespace ombrel {

// The set-up step, run once on the loop's thread when the loop is ready: the tray
// icon with the menu for `start_mode`, the system's watches, which tell the feed's owner,
// then the restore of the saved refresh mode, posted to the owner. A tray icon that
// cannot be made ends the program with "Failed to setup app: {}".
void run_setup(TrayApp& app, const shell::Icon& icon, RefreshMode start_mode);

}  // namespace ombrel
