#pragma once

#include <span>
#include <string>
#include <string_view>

#include "state/refresh_mode.h"
#include "tray_app/command_lanes.h"
#include "tray_app/menu_commands.h"

namespace ombrel {

// What the menu shows besides its fixed texts.
struct MenuState {
    RefreshMode mode = RefreshMode::none;
    bool autostart_enabled = false;
};

// One item of the tray menu: everything that building the menu, dispatching a
// choice and running its command need to know about it. A choice runs `on_choice`
// (if any) at once on the loop's thread, in the order of the clicks, then `command`
// on the item's lane with what that step decided.
struct MenuItemRow {
    std::string_view id;
    std::string (*label)(const MenuState& state) = nullptr;
    bool enabled = true;
    Lane lane = Lane::settings;
    // The refresh mode the item chooses; none for an item that chooses none.
    RefreshMode mode = RefreshMode::none;
    ModeChoice (*on_choice)(TrayApp& app, RefreshMode mode) = nullptr;
    // Null for an item that is never chosen (the disabled separator row).
    MenuCommand command = nullptr;
};

// The items of the tray menu, in their order.
std::span<const MenuItemRow> menu_items();

// The item with exactly this id, or null.
const MenuItemRow* find_menu_item(std::string_view id);

}  // namespace ombrel
