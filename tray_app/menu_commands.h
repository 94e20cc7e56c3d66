#pragma once

#include "base/result.h"
#include "state/refresh_mode.h"
#include "tray_app/feed_owner.h"
#include "tray_app/tray_app.h"

namespace ombrel {

// A menu item's command, run on its lane with what the click decided on the loop's
// thread (a default ModeChoice for an item that decides nothing there); it logs its
// own errors.
using MenuCommand = void (*)(TrayApp& app, const ModeChoice& choice);

// A click on the feed `requested`, on the loop's thread: its outcome is decided now,
// in the order of the clicks, and the updates of earlier choices are cancelled.
ModeChoice choose_refresh_mode(TrayApp& app, RefreshMode requested);

Status toggle_autostart(TrayApp& app);

// The commands of the menu's items (menu_items.cpp).
// On the feed owner's thread (the refresh-mode lane): FeedOwner::apply_refresh_mode.
void run_refresh_mode_choice(TrayApp& app, const ModeChoice& choice);
void run_toggle_autostart(TrayApp& app, const ModeChoice& choice);
void run_open_website(TrayApp& app, const ModeChoice& choice);
// Ends the program with status 0; the feed's owner is neither stopped nor awaited.
void run_quit(TrayApp& app, const ModeChoice& choice);

}  // namespace ombrel
