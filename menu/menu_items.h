#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "menu/tray_app.h"
#include "state/refresh_mode.h"

namespace ombrel {

// What the menu shows besides its fixed texts.
struct MenuState {
    RefreshMode mode = RefreshMode::none;
    bool autostart_enabled = false;
};

// Where a chosen item's command runs. Each queue keeps its commands in order;
// the queues let a click that downloads nothing go ahead of a download.
enum class Lane {
    // Refresh-mode choices and the restore at start: they download, and a newer choice
    // replaces one still waiting.
    refresh_mode,
    // 开机自启动.
    settings,
    // 打开Ombrel壁纸网站, whose opener may hang; a click replaces one still waiting.
    website,
    // At once on the loop's thread, whatever command runs; a shell whose input is a
    // script (Backend::quit_waits_for_commands) runs it after every queued command.
    loop_thread,
};

struct MenuItemRow;
// An item's command, run for the refresh-mode choice `mode_generation`; it logs its own errors.
using MenuCommand = void (*)(TrayApp& app, const MenuItemRow& item, std::uint64_t mode_generation);

// One item of the tray menu: everything that building the menu, noting a choice,
// dispatching it and running its command need to know about it.
struct MenuItemRow {
    std::string_view id;
    std::string (*label)(const MenuState& state);
    bool enabled;
    Lane lane;
    // The refresh mode the item chooses; none for an item that chooses none.
    RefreshMode mode;
    // Null for an item that is never chosen (the disabled separator row).
    MenuCommand command;

    bool chooses_refresh_mode() const { return mode != RefreshMode::none; }
};

// The items of the tray menu, in their order.
std::span<const MenuItemRow> menu_items();

// The item with exactly this id, or null.
const MenuItemRow* find_menu_item(std::string_view id);

}  // namespace ombrel
