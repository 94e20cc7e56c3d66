#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "base/result.h"
#include "shell/sni/bus_connection.h"

namespace ombrel::shell::sni {

// The WARN line when no StatusNotifierWatcher answers the first registration.
inline constexpr const char* kNoWatcherWarning =
    "No StatusNotifierWatcher on the session bus; the tray icon will appear when one starts";

// Keeps the item registered with org.kde.StatusNotifierWatcher: once at start,
// and again each time the watcher's name gets a new owner (a panel that starts
// or restarts). The calls are asynchronous: their answers arrive in the loop.
class WatcherRegistration {
public:
    static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

    // Watches the watcher's name, then registers `item_name`. Must outlive `bus`'s processing.
    Status start(sd_bus* bus, std::string item_name);

private:
    static int on_owner_changed(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int on_reply(sd_bus_message* m, void* userdata, sd_bus_error* error);
    Status register_item();

    sd_bus* bus_ = nullptr;
    std::string item_name_;
    bool warned_ = false;
    Slot owner_match_;
    Slot pending_call_;
};

}  // namespace ombrel::shell::sni
