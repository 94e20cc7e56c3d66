#import "shell/cocoa/cocoa_backend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#import "shell/cocoa/app_delegate.h"
#import "shell/cocoa/native_menu.h"
#import "shell/cocoa/native_window.h"
#import "shell/cocoa/status_image.h"

#include "base/format.h"

namespace ombrel::shell::cocoa {

NSStatusItem* system_status_item() {
    return [[NSStatusBar systemStatusBar] statusItemWithLength:NSSquareStatusItemLength];
}

CocoaBackend::CocoaBackend(StatusItemFactory make_status_item) : make_status_item_(make_status_item) {
    // Creates the shared application, so windows and tray icons can be made
    // before the loop runs.
    [NSApplication sharedApplication];
    menu_target_ = [[OmbrelMenuTarget alloc] initWithSink:this];
}

CocoaBackend::~CocoaBackend() {
    for (auto& entry : trays_) {
        [[entry.second statusBar] removeStatusItem:entry.second];
        [entry.second release];
    }
    for (auto& entry : windows_) {
        [entry.second close];
        [entry.second release];
    }
    if (delegate_ != nil) {
        [NSApp setDelegate:nil];
        [delegate_ release];
    }
    [menu_target_ release];
}

Status CocoaBackend::create_window(const WindowConfig& config, const Context& context) {
    (void)context;  // no page content is loaded into native windows
    if (windows_.count(config.label) != 0) {
        return make_error(format_message("a window labelled {} already exists", config.label));
    }
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    Result<NSWindow*> window = make_native_window(config);
    [pool drain];
    if (!window) return window.error_record();
    windows_[config.label] = window.value();
    return {};
}

Result<int> CocoaBackend::create_tray(const Icon& image, const MenuModel& model) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    Result<NSImage*> picture = make_status_image(image);
    if (!picture) {
        AppError error = picture.error_record();
        [pool drain];
        return error;
    }
    Result<NSMenu*> menu = build_native_menu(model, menu_target_);
    if (!menu) {
        AppError error = menu.error_record();
        [pool drain];
        return error;
    }
    NSStatusItem* item = make_status_item_();
    if (item == nil) {
        [pool drain];
        return make_error("unable to create the tray icon");
    }
    [item retain];  // the status bar does not keep its items alive
#ifdef GNUSTEP
    [item setImage:picture.value()];
#else
    [[item button] setImage:picture.value()];
#endif
    // A status item with a menu opens it on a left or a right click.
    [item setMenu:menu.value()];
    const int tray_id = next_tray_id_++;
    trays_[tray_id] = item;
    [pool drain];
    return tray_id;
}

Status CocoaBackend::set_tray_menu(int tray_id, const MenuModel& model) {
    const auto found = trays_.find(tray_id);
    if (found == trays_.end()) return make_error(format_message("no tray icon with id {}", tray_id));
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    Result<NSMenu*> menu = build_native_menu(model, menu_target_);
    if (!menu) {
        AppError error = menu.error_record();
        [pool drain];
        return error;  // the icon keeps its previous menu
    }
    // The status item releases the previous menu and its items.
    [found->second setMenu:menu.value()];
    [pool drain];
    return {};
}

void CocoaBackend::set_accessory_activation_policy() {
#ifndef GNUSTEP
    [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
#endif
    // GNUstep has no Dock and no activation policies: nothing to change there.
}

void CocoaBackend::run(std::function<void()> on_ready, std::function<void(const std::string& item_id)> on_menu_event) {
    on_menu_event_ = std::move(on_menu_event);
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    delegate_ = make_app_delegate(on_ready);
    [NSApp setDelegate:delegate_];
    [NSApp run];
    // The loop returns only when something stopped it; nothing here does.
    [pool drain];
    end_process(0);
}

void CocoaBackend::exit(int code) { end_process(code); }

NSStatusItem* CocoaBackend::status_item(int tray_id) const {
    const auto found = trays_.find(tray_id);
    return found == trays_.end() ? nil : found->second;
}

NSWindow* CocoaBackend::window(const std::string& label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nil : found->second;
}

void CocoaBackend::menu_item_chosen(const std::string& item_id) {
    if (on_menu_event_) on_menu_event_(item_id);
}

void end_process(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace ombrel::shell::cocoa
