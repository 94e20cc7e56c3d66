#pragma once

#include <string>

#include "base/result.h"
#include "menu/tray_app.h"
#include "state/refresh_mode.h"

namespace ombrel {

// Dispatches one menu event by its item id; errors are logged here.
void handle_menu_event(TrayApp& app, const std::string& id);

// Switches to the requested feed, or off when it is already selected.
Status apply_refresh_mode(TrayApp& app, RefreshMode requested);

Status toggle_autostart(TrayApp& app);

}  // namespace ombrel
