#pragma once

#include <functional>
#include <string>

#include "base/result.h"
#include "shell/icon.h"
#include "shell/menu.h"
#include "shell/notice.h"

namespace ombrel::shell {

// What a tray front end provides: one icon with a replaceable menu, and the loop.
class Backend {
public:
    virtual ~Backend() = default;

    // Creates the one tray icon with its picture and first menu; called once, on the
    // main thread, from on_ready. A backend whose desktop has a Dock or task bar keeps
    // the program out of it here.
    virtual Status create_tray(const Icon& icon, const MenuModel& menu) = 0;

    // Replaces the icon's whole menu. Callable from any thread: the backend hands the
    // change to its loop where it must and returns once the new menu is in place.
    virtual Status set_menu(const MenuModel& menu) = 0;

    // Runs the event loop on the main thread: on_ready once when the loop is ready,
    // then on_click with each chosen item's id, in order. on_click returns at once
    // (commands run on a thread of their own). Never returns.
    [[noreturn]] virtual void run(std::function<void()> on_ready,
                                  std::function<void(const std::string& id)> on_click) = 0;

    // Shows the notice the desktop's own way, from any thread. Returns at once: what
    // the desktop answers, or that nothing can show it, is handled on the loop or
    // logged, and never holds up the caller.
    virtual void show_notice(const Notice& notice) = 0;

    // Ends the process at once with the status, from any thread.
    [[noreturn]] virtual void exit(int code) = 0;

    // Calls `resumed` on the loop's thread each time the machine resumes from sleep, where
    // the tray's window is what hears of it (Windows: WM_POWERBROADCAST); elsewhere nothing.
    // Called once, from on_ready.
    virtual void watch_resume(const std::function<void()>& /*resumed*/) {}

    // Whether a chosen "quit" waits for the commands chosen before it (the console:
    // scripted input is handled in order) instead of ending at once (tray shells).
    virtual bool quit_waits_for_commands() const { return false; }
};

}  // namespace ombrel::shell
