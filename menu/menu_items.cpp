#include "menu/menu_items.h"

#include <array>

#include "menu/menu_commands.h"

namespace ombrel {

namespace {

constexpr std::string_view kMark = " \u2713";  // a blank and CHECK MARK

std::string label(std::string_view plain, bool marked) {
    std::string text(plain);
    if (marked) text += kMark;
    return text;
}

constexpr std::array kItems = {
    MenuItemRow{"daily_china",
                [](const MenuState& s) { return label("每日壁纸刷新(中国)", s.mode == RefreshMode::china); }, true,
                Lane::refresh_mode, RefreshMode::china, run_refresh_mode_choice},
    MenuItemRow{"daily_global",
                [](const MenuState& s) { return label("每日壁纸刷新(国际)", s.mode == RefreshMode::global); }, true,
                Lane::refresh_mode, RefreshMode::global, run_refresh_mode_choice},
    // An ordinary disabled item, not a native separator.
    MenuItemRow{"separator1", [](const MenuState&) { return label("--------------", false); }, false, Lane::settings,
                RefreshMode::none, nullptr},
    MenuItemRow{"autostart", [](const MenuState& s) { return label("开机自启动", s.autostart_enabled); }, true,
                Lane::settings, RefreshMode::none, run_toggle_autostart},
    MenuItemRow{"open_website", [](const MenuState&) { return label("打开Ombrel壁纸网站", false); }, true,
                Lane::website, RefreshMode::none, run_open_website},
    MenuItemRow{"quit", [](const MenuState&) { return label("退出", false); }, true, Lane::loop_thread,
                RefreshMode::none, run_quit},
};

}  // namespace

std::span<const MenuItemRow> menu_items() { return kItems; }

const MenuItemRow* find_menu_item(std::string_view id) {
    for (const MenuItemRow& item : kItems)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace ombrel
