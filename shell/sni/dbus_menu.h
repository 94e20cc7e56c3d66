#pragma once

#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "base/result.h"
#include "shell/menu.h"
#include "shell/sni/bus_connection.h"
#include "shell/sni/menu_layout.h"

namespace ombrel::shell::sni {

// The tray menu exported as com.canonical.dbusmenu. Hosts read it through
// GetLayout or GetGroupProperties (both answer from the same layout) and report
// what the user did through Event/EventGroup; only a "clicked" on an enabled
// item counts, and its id is kept until the loop takes it.
class DbusMenu {
public:
    static constexpr const char* kPath = "/MenuBar";
    static constexpr const char* kInterface = "com.canonical.dbusmenu";

    // Exports the menu object on `bus`; the menu must outlive the export.
    Status export_on(sd_bus* bus);

    // Takes a whole new menu. Once exported, hosts are told with
    // LayoutUpdated(revision, 0) so they read it again.
    Status set_menu(const MenuModel& menu);

    // Ids of the items clicked since the last call, oldest first.
    std::vector<std::string> take_clicked();

    const MenuLayout& layout() const { return layout_; }

    // Records a host's event; true when the item exists (clicks on disabled items are dropped).
    bool on_event(int id, const std::string& event);

private:
    MenuLayout layout_;
    std::vector<std::string> clicked_;
    sd_bus* bus_ = nullptr;
    Slot slot_;
};

}  // namespace ombrel::shell::sni
