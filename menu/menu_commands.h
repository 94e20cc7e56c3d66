#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "menu/menu_items.h"
#include "menu/tray_app.h"
#include "state/refresh_mode.h"

namespace ombrel {

// Done on the loop's thread when an item is chosen, before its command is queued:
// choosing a feed cancels the updates made for earlier choices at once. Returns
// the refresh-mode choice the command acts for.
std::uint64_t note_menu_choice(TrayApp& app, const std::string& id);

// Dispatches one menu event by its item id to the item's command; an id of no
// item that has a command is logged as unhandled.
void handle_menu_event(TrayApp& app, const std::string& id, std::uint64_t mode_generation);

// Switches to the requested feed, or off when it is already selected, on behalf
// of the refresh-mode choice `mode_generation`.
Status apply_refresh_mode(TrayApp& app, RefreshMode requested, std::uint64_t mode_generation);

// The mode a choice of the feed `requested` leads to from `current`: choosing
// the selected feed again switches the refresh off.
RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested);

// The body of a refresh-mode choice whose outcome, `mode`, was decided when it was made
// (mode_after_choice of the choices before it): switches to `mode`, and for a
// feed sets its picture and starts its worker. The state lock is not held
// while the picture downloads.
Status switch_refresh_mode(TrayApp& app, RefreshMode mode, std::uint64_t mode_generation);

// switch_refresh_mode for a choice of the feed `requested`, its failure logged
// as handle_menu_event logs it.
void handle_refresh_mode_choice(TrayApp& app, RefreshMode requested, RefreshMode mode, std::uint64_t mode_generation);

Status toggle_autostart(TrayApp& app);

// The commands of the menu's items (menu_items.cpp), each logging its own errors.
void run_refresh_mode_choice(TrayApp& app, const MenuItemRow& item, std::uint64_t mode_generation);
void run_toggle_autostart(TrayApp& app, const MenuItemRow& item, std::uint64_t mode_generation);
void run_open_website(TrayApp& app, const MenuItemRow& item, std::uint64_t mode_generation);
// Ends the program with status 0; the worker is neither stopped nor awaited.
void run_quit(TrayApp& app, const MenuItemRow& item, std::uint64_t mode_generation);

}  // namespace ombrel
