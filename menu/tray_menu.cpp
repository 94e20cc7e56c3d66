#include "menu/tray_menu.h"

#include <string>

namespace ombrel {

namespace {
constexpr const char* kMark = " \u2713";  // a blank and CHECK MARK

std::string label(const char* plain, bool marked) { return marked ? std::string(plain) + kMark : plain; }
}  // namespace

shell::MenuModel build_tray_menu(RefreshMode mode, bool autostart_enabled) {
    return {
        {"daily_china", label("每日壁纸刷新(中国)", mode == RefreshMode::china), true},
        {"daily_global", label("每日壁纸刷新(国际)", mode == RefreshMode::global), true},
        // An ordinary disabled item, not a native separator.
        {"separator1", "--------------", false},
        {"autostart", label("开机自启动", autostart_enabled), true},
        {"open_website", "打开Ombrel壁纸网站", true},
        {"quit", "退出", true},
    };
}

bool autostart_shown_enabled(const desktop::LaunchAtLogin& launch_at_login) {
    const auto enabled = launch_at_login.is_enabled();
    return enabled.ok() && enabled.value();
}

Status create_tray_icon(TrayApp& app, const shell::Icon& icon, RefreshMode mode) {
    return app.backend.create_tray(icon, build_tray_menu(mode, autostart_shown_enabled(app.launch_at_login)));
}

Status rebuild_tray_menu(TrayApp& app, RefreshMode mode, bool autostart_enabled) {
    return app.backend.set_menu(build_tray_menu(mode, autostart_enabled));
}

}  // namespace ombrel
