#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/dbus/handles.h"
#include "shell/backend.h"
#include "shell/sni/dbus_menu.h"
#include "shell/sni/desktop_notices.h"
#include "shell/sni/menu_handoff.h"
#include "shell/sni/status_notifier_item.h"
#include "shell/sni/watcher_registration.h"

namespace ombrel::shell::sni {

// Desktop shell for Linux desktops: the tray icon is a StatusNotifierItem with its
// menu over com.canonical.dbusmenu, on the session bus it is given. Only the
// loop's thread touches the bus; other threads hand it their menus.
class SniBackend final : public Backend {
public:
    SniBackend(platform::dbus::Bus bus, ItemDescription description);

    Status create_tray(const Icon& image, const MenuModel& menu) override;
    // On the loop's thread (or before the loop runs) the menu is replaced at once;
    // from any other thread it is handed to the loop, and the call returns once the
    // loop has replaced it.
    Status set_menu(const MenuModel& menu) override;

    // Queues the notice for the loop, which sends it to the notification server
    // without waiting for the answer.
    void show_notice(const Notice& notice) override;

    // Single-threaded loop: waits on the bus and on the menus handed over (SIGINT
    // and SIGTERM end the process from the handler installed at start). With no call
    // of its own pending and no registration waiting to be sent again it has no
    // timeout, so an idle process never wakes up. Clicks are handed on after the
    // bus's messages are processed, so a host never waits for a command.
    [[noreturn]] void run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) override;

    // Ends the process at once (shell::end_process). On the loop's thread, what is
    // queued on the bus is sent first; other threads leave the bus alone.
    [[noreturn]] void exit(int code) override;

private:
    bool on_loop_thread() const;
    Status replace_menu(const MenuModel& menu);
    void dispatch_bus();

    platform::dbus::Bus bus_;
    ItemDescription description_;
    // Exported objects hold `this`-like pointers into these, so they never move.
    std::unique_ptr<DbusMenu> menu_;
    std::unique_ptr<StatusNotifierItem> item_;
    WatcherRegistration watcher_;
    MenuHandoff handoff_;
    DesktopNotices notices_;
    std::atomic<bool> loop_running_{false};
    std::thread::id loop_thread_;
};

}  // namespace ombrel::shell::sni
