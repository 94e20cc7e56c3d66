#pragma once

#include <string>

#include "app/command_lanes.h"
#include "app/command_thread.h"
#include "menu/tray_app.h"
#include "shell/icon.h"
#include "state/refresh_mode.h"

namespace ombrel {

// The set-up step, run once on the loop's thread when the loop is ready: the tray
// icon with the menu for `start_mode`, then, on the command thread, the restore of
// the saved refresh mode with its worker. A tray icon that cannot be made ends the program
// with "Failed to setup app: {}".
void run_setup(TrayApp& app, CommandThread& commands, const shell::Icon& icon, RefreshMode start_mode);

// The restore of the saved refresh mode, as the command thread runs it: one forced
// update, then the mode's worker, then "Restored refresh mode: {}".
void restore_saved_refresh_mode(TrayApp& app, RefreshMode start_mode, std::uint64_t mode_generation);

// A chosen menu item, on the loop's thread: queued in its lane, except that a
// tray shell's quit ends the program at once, whatever command runs. A refresh-mode
// choice's outcome is decided here, in the order of the choices, so one still
// waiting is replaced by the next; a console's quit and an unknown id wait for
// every lane. A click that finds its lane full is dropped with a warning.
void dispatch_menu_choice(TrayApp& app, CommandLanes& lanes, const std::string& id);

}  // namespace ombrel
