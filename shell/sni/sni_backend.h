#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/dbus/handles.h"
#include "shell/backend.h"
#include "shell/sni/dbus_menu.h"
#include "shell/sni/status_notifier_item.h"
#include "shell/sni/watcher_registration.h"

namespace ombrel::shell::sni {

// Desktop shell for Linux desktops: the tray icon is a StatusNotifierItem with its
// menu over com.canonical.dbusmenu, on the session bus it is given. Windows are
// recorded only: the application never shows one.
class SniBackend final : public Backend {
public:
    SniBackend(platform::dbus::Bus bus, ItemDescription description);

    Status create_window(const WindowConfig& window, const Context& context) override;
    Result<int> create_tray(const Icon& image, const MenuModel& menu) override;
    Status set_tray_menu(int tray_id, const MenuModel& menu) override;
    void set_accessory_activation_policy() override {}  // no Dock to leave

    // Single-threaded loop: waits on the bus (SIGINT and SIGTERM end the process
    // from the shell's handler). With no call pending and no registration waiting
    // to be sent again it has no timeout, so an idle process never wakes up. Clicks are handed on after the bus's
    // messages are processed, so a host never waits for a command to finish.
    [[noreturn]] void run(std::function<void()> on_ready,
                          std::function<void(const std::string& id)> on_menu_event) override;

    // Sends what is queued on the bus, flushes standard output and ends the process
    // without running static destructors, which detached worker threads may use.
    [[noreturn]] void exit(int code) override;

    const std::vector<WindowConfig>& windows() const { return windows_; }

private:
    void dispatch_bus();

    platform::dbus::Bus bus_;
    ItemDescription description_;
    std::vector<WindowConfig> windows_;
    // Exported objects hold `this`-like pointers into these, so they never move.
    std::unique_ptr<DbusMenu> menu_;
    std::unique_ptr<StatusNotifierItem> item_;
    WatcherRegistration watcher_;
};

}  // namespace ombrel::shell::sni
