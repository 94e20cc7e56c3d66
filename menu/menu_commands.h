#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "menu/tray_app.h"
#include "state/refresh_mode.h"

namespace ombrel {

// Done on the loop's thread when an item is chosen, before its command is queued:
// choosing a feed cancels the updates made for earlier choices at once. Returns
// the feed choice the command acts for.
std::uint64_t note_menu_choice(TrayApp& app, const std::string& id);

// Dispatches one menu event by its item id; errors are logged here.
void handle_menu_event(TrayApp& app, const std::string& id, std::uint64_t feed_generation);

// Switches to the requested feed, or off when it is already selected, on behalf
// of the feed choice `feed_generation`.
Status apply_refresh_mode(TrayApp& app, RefreshMode requested, std::uint64_t feed_generation);

Status toggle_autostart(TrayApp& app);

}  // namespace ombrel
