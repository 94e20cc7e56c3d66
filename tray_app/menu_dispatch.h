#pragma once

#include <string>

#include "tray_app/command_lanes.h"
#include "tray_app/tray_app.h"

namespace ombrel {

// A chosen menu item, on the loop's thread: its loop-thread step runs at once (a
// refresh-mode choice's outcome is decided here, in the order of the clicks, so one
// still waiting is replaced by the next), then its command is queued in its lane. A
// tray shell's quit ends the program at once, whatever command runs; a console's quit
// and an unknown id wait for every lane. A click that finds its lane full is dropped
// with a warning.
void dispatch_menu_choice(TrayApp& app, CommandLanes& lanes, const std::string& id);

}  // namespace ombrel
