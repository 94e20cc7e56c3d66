#pragma once

#include <functional>
#include <string>

namespace ombrel::desktop {

// What the system says about the machine and its network.
struct SystemEventHandlers {
    std::function<void()> woke;        // the machine woke from sleep
    std::function<void()> network_up;  // a network came up; often several times in a row
};

// Watches the system for the rest of the process and calls the handlers, from a thread
// of the watch's (never the loop's), at once, with no wait. Linux: logind's
// PrepareForSleep(false) and NetworkManager's state reaching "connected" on the system
// bus, else the kernel's address and route changes (netlink). macOS: the workspace's
// wake notification and the reachability of the host of `service_url`. Windows: the changes of the
// network interfaces; its wake comes through the tray's window (shell::Backend). One
// INFO line says what cannot be watched. Call once, on the loop's thread, once it runs.
void watch_system_events(SystemEventHandlers handlers, const std::string& service_url);

}  // namespace ombrel::desktop
