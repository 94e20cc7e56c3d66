#include "menu/tray_menu.h"

#include <string>

#include "desktop/login_item.h"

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

Result<shell::TrayIcon> create_tray_icon(shell::App& app, RefreshMode mode) {
    bool autostart = false;
    if (const auto launch = app.state<desktop::LaunchAtLogin>()) {
        const auto enabled = launch->is_enabled();
        autostart = enabled.ok() && enabled.value();  // a failed query reads as off, silently
    }
    return app.create_tray_icon(app.context().default_window_icon, build_tray_menu(mode, autostart));
}

Status rebuild_tray_menu(shell::App& /*app*/, const shell::TrayIcon& tray, RefreshMode mode, bool autostart_enabled) {
    return tray.set_menu(build_tray_menu(mode, autostart_enabled));
}

}  // namespace ombrel
