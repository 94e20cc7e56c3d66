#pragma once

// Objective-C++ only: the desktop shell on AppKit.

#include <functional>
#include <optional>
#include <string>

#import <AppKit/AppKit.h>

#include "shell/backend.h"
#include "shell/cocoa/menu_target.h"

@class OmbrelAppDelegate;

namespace ombrel::shell::cocoa {

// Makes the native item of a new tray icon: an autoreleased item, or nil when
// none can be made.
using StatusItemFactory = NSStatusItem* (*)();

// A square item in the system status bar (the menu bar).
NSStatusItem* system_status_item();

// The shell's backend on AppKit: the NSApplication loop on the main thread and
// one NSStatusItem tray icon with a plain NSMenu. create_tray and run are called
// on the main thread; set_menu and exit from any thread.
class CocoaBackend final : public Backend, private MenuEventSink {
public:
    // `name`: what VoiceOver and other assistive technologies call the tray icon, the
    // product's name. Tray icons come from the factory; tests hand in their own where the
    // platform has no status bar.
    explicit CocoaBackend(std::string name, StatusItemFactory make_status_item = system_status_item);
    ~CocoaBackend() override;
    CocoaBackend(const CocoaBackend&) = delete;
    CocoaBackend& operator=(const CocoaBackend&) = delete;

    // Also leaves the Dock: the program shows itself only through this icon.
    Status create_tray(const Icon& image, const MenuModel& menu) override;
    // Builds and swaps the menu on the main thread, waiting there for it when called elsewhere.
    Status set_menu(const MenuModel& menu) override;
    // A user notification, posted from the main thread (user_notice.h); returns at once.
    void show_notice(const Notice& notice) override;
    [[noreturn]] void run(std::function<void()> on_ready,
                          std::function<void(const std::string& item_id)> on_click) override;
    [[noreturn]] void exit(int code) override;

    // The native item of the tray icon, or nil before it exists; for inspection.
    NSStatusItem* status_item() const;

    // From run() on, a distributed notification of this name (posted by ask_running_copy_to_show_menu
    // from a second launch) shows the menu as opening the app again does. Before run().
    void show_menu_on_request(const std::string& request_name);

    // Opens the icon's menu under the icon, as a click would, where the user can see the icon;
    // otherwise returns why not (status_item_place.h). Main thread.
    std::optional<std::string> show_menu_from_icon();

private:
    void menu_item_chosen(const std::string& item_id) override;
    void set_accessory_activation_policy();
    Status replace_menu(const MenuModel& menu);

    std::string name_;
    StatusItemFactory make_status_item_;
    OmbrelMenuTarget* menu_target_;
    OmbrelAppDelegate* delegate_ = nil;
    NSStatusItem* tray_ = nil;
    std::function<void(const std::string&)> on_click_;
    std::string menu_request_name_;
};

// Asks the copy of the app that runs in this login session to show its menu (a distributed
// notification of `request_name`, which that copy observes through show_menu_on_request).
// Returns at once; nothing answers.
void ask_running_copy_to_show_menu(const std::string& request_name);

}  // namespace ombrel::shell::cocoa
