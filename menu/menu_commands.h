#pragma once

#include <string>

#include "base/result.h"
#include "menu/app_state.h"
#include "shell/shell.h"

namespace ombrel {

// Dispatches one menu event by its item id; errors are logged here.
void handle_menu_event(shell::App& app, const shell::TrayIcon& tray, const std::string& id);

// Switches to the requested feed, or off when it is already selected.
Status apply_refresh_mode(shell::App& app, const shell::TrayIcon& tray, SharedAppState& shared, RefreshMode requested);

Status toggle_autostart(shell::App& app, const shell::TrayIcon& tray);

}  // namespace ombrel
