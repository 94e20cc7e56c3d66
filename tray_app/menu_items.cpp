#include "tray_app/menu_items.h"

#include <array>

namespace ombrel {

namespace {

constexpr std::string_view kMark = " \u2713";  // a blank and CHECK MARK

std::string label(std::string_view plain, bool marked) {
    std::string text(plain);
    if (marked) text += kMark;
    return text;
}

constexpr std::array kItems = {
    MenuItemRow{.id = "daily_china",
                .label = [](const MenuState& s) { return label("每日壁纸刷新(中国)", s.mode == RefreshMode::china); },
                .lane = Lane::refresh_mode,
                .mode = RefreshMode::china,
                .on_choice = choose_refresh_mode,
                .command = run_refresh_mode_choice},
    MenuItemRow{.id = "daily_global",
                .label = [](const MenuState& s) { return label("每日壁纸刷新(国际)", s.mode == RefreshMode::global); },
                .lane = Lane::refresh_mode,
                .mode = RefreshMode::global,
                .on_choice = choose_refresh_mode,
                .command = run_refresh_mode_choice},
    // An ordinary disabled item, not a native separator.
    MenuItemRow{
        .id = "separator1", .label = [](const MenuState&) { return label("--------------", false); }, .enabled = false},
    MenuItemRow{.id = "autostart",
                .label = [](const MenuState& s) { return label("开机自启动", s.autostart_enabled); },
                .lane = Lane::settings,
                .command = run_toggle_autostart},
    MenuItemRow{.id = "open_website",
                .label = [](const MenuState&) { return label("打开Ombrel壁纸网站", false); },
                .lane = Lane::website,
                .command = run_open_website},
    MenuItemRow{.id = "quit",
                .label = [](const MenuState&) { return label("退出", false); },
                .lane = Lane::loop_thread,
                .command = run_quit},
};

}  // namespace

std::span<const MenuItemRow> menu_items() { return kItems; }

const MenuItemRow* find_menu_item(std::string_view id) {
    for (const MenuItemRow& item : kItems)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace ombrel
