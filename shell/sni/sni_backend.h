#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "shell/backend.h"
#include "shell/sni/bus_connection.h"
#include "shell/sni/dbus_menu.h"
#include "shell/sni/status_notifier_item.h"
#include "shell/sni/watcher_registration.h"

namespace ombrel::shell::sni {

// Desktop shell for Linux desktops: the tray icon is a StatusNotifierItem with its
// menu over com.canonical.dbusmenu, on the session bus it is given.
class SniBackend final : public Backend {
public:
    SniBackend(Bus bus, ItemDescription description);

    Status create_tray(const Icon& image, const MenuModel& menu) override;
    Status set_menu(const MenuModel& menu) override;

    // Single-threaded loop: poll() on the bus (SIGINT and SIGTERM end the process
    // from the shell's handler). With no call pending it has no timeout, so an idle
    // process never wakes up. Clicks are handed on after the bus's messages are
    // processed, so a host never waits for a command to finish.
    [[noreturn]] void run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) override;

    // Sends what is queued on the bus, flushes standard output and ends the process
    // without running static destructors, which detached worker threads may use.
    [[noreturn]] void exit(int code) override;

private:
    void dispatch_bus();

    Bus bus_;
    ItemDescription description_;
    // Exported objects hold `this`-like pointers into these, so they never move.
    std::unique_ptr<DbusMenu> menu_;
    std::unique_ptr<StatusNotifierItem> item_;
    WatcherRegistration watcher_;
};

}  // namespace ombrel::shell::sni
