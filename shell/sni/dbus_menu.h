#pragma once

#include <systemd/sd-bus.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/dbus/handles.h"
#include "shell/menu.h"
#include "shell/sni/menu_layout.h"

namespace ombrel::shell::sni {

// The tray menu exported as com.canonical.dbusmenu. Hosts read it through
// GetLayout or GetGroupProperties (both answer from the same layout) and report
// what the user did through Event/EventGroup; only a "clicked" on an enabled
// item counts, and its id is kept until the loop takes it.
//
// Any peer on the session bus may call these methods, so no request makes the
// work or the reply grow with its size: each known id is answered once,
// property-name lists longer than any host sends are refused, and at most
// kMaxWaitingClicks clicks wait for the loop (the rest are dropped with one WARN
// line until the loop has taken them).
class DbusMenu {
public:
    static constexpr const char* kPath = "/MenuBar";
    static constexpr const char* kInterface = "com.canonical.dbusmenu";
    static constexpr std::size_t kMaxPropertyNames = 32;
    static constexpr std::size_t kMaxWaitingClicks = 16;

    // Exports the menu object on `bus`; the menu must outlive the export.
    Status export_on(sd_bus* bus);

    // Takes a whole new menu. Once exported, hosts are told: first
    // ItemsPropertiesUpdated with the labels and flags that changed (some hosts
    // keep the items they know and only read that), then LayoutUpdated(revision, 0).
    Status set_menu(const MenuModel& menu);

    // Ids of the items clicked since the last call, oldest first.
    std::vector<std::string> take_clicked();

    const MenuLayout& layout() const { return layout_; }

    // Records a host's event; true when the item exists (clicks on disabled items are dropped).
    bool on_event(int id, const std::string& event);

private:
    MenuLayout layout_;
    std::vector<std::string> clicked_;
    bool dropping_clicks_ = false;
    sd_bus* bus_ = nullptr;
    platform::dbus::Slot slot_;
};

}  // namespace ombrel::shell::sni
