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
    return app.backend.create_tray(icon, build_tray_menu(mode, autostart_shown_enabled(app.launch_at_login)));
}

Status rebuild_tray_menu(TrayApp& app, RefreshMode mode, bool autostart_enabled) {
    return app.backend.set_menu(build_tray_menu(mode, autostart_enabled));
}

}  // namespace ombrel
