#include "tray_app/tray_menu.h"

#include <string>

#include "tray_app/menu_items.h"

namespace ombrel {

shell::MenuModel build_tray_menu(RefreshMode mode, bool autostart_enabled) {
    const MenuState state{mode, autostart_enabled};
    shell::MenuModel menu;
    for (const MenuItemRow& item : menu_items())
        menu.push_back({std::string(item.id), item.label(state), item.enabled});
    return menu;
}

bool autostart_shown_enabled(const desktop::LaunchAtLogin& launch_at_login) {
    const auto enabled = launch_at_login.is_enabled();
    return enabled.ok() && enabled.value();
}

Status create_tray_icon(TrayApp& app, const shell::Icon& icon, RefreshMode mode) {
    app.autostart_shown = autostart_shown_enabled(app.launch_at_login);
    return app.backend.create_tray(icon, build_tray_menu(mode, app.autostart_shown));
}

Status rebuild_tray_menu(TrayApp& app) {
    const auto marks_now = [&app] { return MenuState{app.feed.state().refresh_mode, app.autostart_shown.load()}; };
    for (MenuState shown = marks_now();;) {
        if (auto set = app.backend.set_menu(build_tray_menu(shown.mode, shown.autostart_enabled)); !set) return set;
        const MenuState now = marks_now();
        if (now.mode == shown.mode && now.autostart_enabled == shown.autostart_enabled) return {};
        shown = now;
    }
}

}  // namespace ombrel
