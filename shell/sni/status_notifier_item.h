#pragma once

#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/dbus/handles.h"
#include "shell/sni/pixmaps.h"

namespace ombrel::shell::sni {

// What the item says about itself.
struct ItemDescription {
    std::string id;         // stable name of the application
    std::string title;      // its name for people
    std::string icon_name;  // the installed icon's theme name (for notices), or empty
};

// The tray icon exported as org.kde.StatusNotifierItem at /StatusNotifierItem.
// Every property of the protocol is there (empty where unused), as some hosts
// ask for all of them; the icon travels as pixmaps, the menu as a dbusmenu path.
// The methods a host may call on clicks do nothing: every action is in the menu,
// which hosts open themselves (ItemIsMenu). ProvideXdgActivationToken is answered
// and ignored too: the token is for raising windows, and there are none.
class StatusNotifierItem {
public:
    static constexpr const char* kPath = "/StatusNotifierItem";
    static constexpr const char* kInterface = "org.kde.StatusNotifierItem";

    StatusNotifierItem(ItemDescription description, std::vector<Pixmap> pixmaps, std::string menu_path);

    // Exports the item on `bus`; the item must outlive the export.
    Status export_on(sd_bus* bus);

    const ItemDescription& description() const { return description_; }
    const std::vector<Pixmap>& pixmaps() const { return pixmaps_; }
    const std::string& menu_path() const { return menu_path_; }

private:
    ItemDescription description_;
    std::vector<Pixmap> pixmaps_;
    std::string menu_path_;
    platform::dbus::Slot slot_;
};

}  // namespace ombrel::shell::sni
