#pragma once

#include <cstdint>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "tray_app/refresh_mode_choice.h"
#include "tray_app/tray_app.h"

namespace ombrel {

// A menu item's command, run on its lane with what the click decided on the loop's
// thread (a default ModeChoice for an item that decides nothing there); it logs its
// own errors.
using MenuCommand = void (*)(TrayApp& app, const ModeChoice& choice);

// A click on the feed `requested`, on the loop's thread: its outcome is decided now,
// in the order of the clicks, and the updates of earlier choices are cancelled.
ModeChoice choose_refresh_mode(TrayApp& app, RefreshMode requested);

// Carries out a refresh-mode choice: stores and saves its mode, rebuilds the menu,
// and for a feed sets its picture at once and starts its worker. The state lock is
// not held while the picture downloads. Choices run one after another, in order.
Status apply_refresh_mode(TrayApp& app, const ModeChoice& choice);

// The restore at start of the saved feed: one forced update, then its worker, then
// "Restored refresh mode: {}". Runs on the refresh-mode lane, for the choice
// `generation` (the start's, unless a click came first).
void restore_refresh_mode(TrayApp& app, RefreshMode start_mode, std::uint64_t generation);

Status toggle_autostart(TrayApp& app);

// The commands of the menu's items (menu_items.cpp).
void run_refresh_mode_choice(TrayApp& app, const ModeChoice& choice);
void run_toggle_autostart(TrayApp& app, const ModeChoice& choice);
void run_open_website(TrayApp& app, const ModeChoice& choice);
// Ends the program with status 0; the worker is neither stopped nor awaited.
void run_quit(TrayApp& app, const ModeChoice& choice);

}  // namespace ombrel
