#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "shell/context.h"
#include "shell/menu.h"

namespace ombrel::shell {

// What a platform front end provides. Every call happens on the main thread.
class Backend {
public:
    virtual ~Backend() = default;

    // Creates one window of the manifest (it may be recorded only, if never shown).
    virtual Status create_window(const WindowConfig& window, const Context& context) = 0;

    // Creates the tray icon with its picture and first menu; returns its id.
    virtual Result<int> create_tray(const Icon& image, const MenuModel& menu) = 0;

    // Replaces the whole menu of a tray icon; the icon itself stays.
    virtual Status set_tray_menu(int tray_id, const MenuModel& menu) = 0;

    // No Dock icon: the application shows itself only through its tray icon.
    virtual void set_accessory_activation_policy() = 0;

    // Runs the event loop: calls on_ready once when the loop is ready, then
    // delivers menu events (the chosen item's id) one at a time. Never returns.
    [[noreturn]] virtual void run(std::function<void()> on_ready,
                                  std::function<void(const std::string& id)> on_menu_event) = 0;

    // Ends the loop and the process with the given status.
    [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace ombrel::shell
