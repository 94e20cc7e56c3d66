#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/cocoa_backend.h"

#include <utility>

#import "shell/cocoa/app_delegate.h"
#import "shell/cocoa/main_thread_call.h"
#import "shell/cocoa/native_menu.h"
#import "shell/cocoa/status_image.h"
#import "shell/cocoa/user_notice.h"

#include "base/log.h"
#include "shell/end_process.h"
#include "shell/status_item_place.h"

namespace ombrel::shell::cocoa {

namespace {

NSString* ns_text(const std::string& text) { return [NSString stringWithUTF8String:text.c_str()]; }

#ifndef GNUSTEP
Rect rect_of(NSRect r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
#endif

// What AppKit says of the icon's place; GNUstep's stand-in item has no window of its own.
StatusItemPlace place_of(NSStatusItem* item) {
    StatusItemPlace place;
    place.exists = item != nil;
    if (item == nil) return place;
#ifdef GNUSTEP
    place.shown = true;
#else
    if (@available(macOS 10.12, *)) {
        place.shown = [item isVisible];
    } else {
        place.shown = true;  // before 10.12 the user could not remove it
    }
    NSWindow* window = [[item button] window];
    if (window != nil) {
        place.on_screen = ([window occlusionState] & NSWindowOcclusionStateVisible) != 0;
        place.frame = rect_of([window frame]);
    }
    NSArray<NSScreen*>* screens = [NSScreen screens];
    for (NSUInteger i = 0; i < [screens count]; ++i) {
        NSScreen* screen = [screens objectAtIndex:i];
        ScreenPlace screen_place{rect_of([screen frame]), {}, {}};
        if (@available(macOS 12.0, *)) {
            // NSZeroRect on a screen whose top nothing hides.
            screen_place.top_left_area = rect_of([screen auxiliaryTopLeftArea]);
            screen_place.top_right_area = rect_of([screen auxiliaryTopRightArea]);
        }
        place.screens.push_back(screen_place);
    }
#endif
    return place;
}

}  // namespace

NSStatusItem* system_status_item() {
    return [[NSStatusBar systemStatusBar] statusItemWithLength:NSSquareStatusItemLength];
}

CocoaBackend::CocoaBackend(std::string name, StatusItemFactory make_status_item)
    : name_(std::move(name)), make_status_item_(make_status_item) {
    // Creates the shared application, so the tray icon can be made before the loop runs; in a
    // pool of its own, since the caller may have none.
    @autoreleasepool {
        [NSApplication sharedApplication];
        menu_target_ = [[OmbrelMenuTarget alloc] initWithSink:this];
    }
}

CocoaBackend::~CocoaBackend() {
    if (delegate_ != nil && !menu_request_name_.empty())
        [[NSDistributedNotificationCenter defaultCenter] removeObserver:delegate_];
    if (tray_ != nil) {
        [[tray_ statusBar] removeStatusItem:tray_];
        [tray_ release];
    }
    if (delegate_ != nil) {
        [NSApp setDelegate:nil];
        [delegate_ release];
    }
    [menu_target_ release];
}

Status CocoaBackend::create_tray(const Icon& image, const MenuModel& model) {
    if (tray_ != nil) return make_error("a tray icon already exists");
    set_accessory_activation_policy();
    @autoreleasepool {
        Result<NSImage*> picture = make_status_image(image);
        if (!picture) return picture.error_record();
        Result<NSMenu*> menu = build_native_menu(model, menu_target_);
        if (!menu) return menu.error_record();
        NSStatusItem* item = make_status_item_();
        if (item == nil) return make_error("unable to create the tray icon");
        [item retain];  // the status bar does not keep its items alive
#ifdef GNUSTEP
        [item setImage:picture.value()];
        // GNUstep's item has no button, and its controls no setAccessibilityLabel: (gnustep-gui
        // 0.29): the name goes to an item that takes one.
        if ([item respondsToSelector:@selector(setAccessibilityLabel:)])
            [item performSelector:@selector(setAccessibilityLabel:) withObject:ns_text(name_)];
#else
        [[item button] setImage:picture.value()];
        // An icon alone gives VoiceOver nothing to read: the button carries the product's name
        // (NSAccessibility, macOS 10.10).
        [[item button] setAccessibilityLabel:ns_text(name_)];
#endif
        // A status item with a menu opens it on a left or a right click.
        [item setMenu:menu.value()];
        tray_ = item;
    }
    return {};
}

Status CocoaBackend::set_menu(const MenuModel& model) {
    Status replaced;
    run_on_main_thread([&] { replaced = replace_menu(model); });
    return replaced;
}

Status CocoaBackend::replace_menu(const MenuModel& model) {
    if (tray_ == nil) return make_error("no tray icon");
    @autoreleasepool {
        Result<NSMenu*> menu = build_native_menu(model, menu_target_);
        if (!menu) return menu.error_record();  // the icon keeps its previous menu
        // The status item releases the previous menu and its items.
        [tray_ setMenu:menu.value()];
    }
    return {};
}

void CocoaBackend::set_accessory_activation_policy() {
#ifndef GNUSTEP
    [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
#endif
    // GNUstep has no Dock and no activation policies: nothing to change there.
}

void CocoaBackend::run(std::function<void()> on_ready, std::function<void(const std::string& item_id)> on_click) {
    on_click_ = std::move(on_click);
    @autoreleasepool {
        delegate_ = make_app_delegate(on_ready, [this] {
            if (auto why_not = show_menu_from_icon()) LOG_INFO("Cannot open the menu under its icon: {}", *why_not);
        });
        if (!menu_request_name_.empty()) {
            // Delivered on this thread's run loop even while the app is in the background.
            [[NSDistributedNotificationCenter defaultCenter] addObserver:delegate_
                                                                selector:@selector(showMenuRequested:)
                                                                    name:ns_text(menu_request_name_)
                                                                  object:nil];
        }
        [NSApp setDelegate:delegate_];
        [NSApp run];
    }
    // The loop returns only when something stopped it; nothing here does.
    end_process(0);
}

void CocoaBackend::show_notice(const Notice& notice) { post_user_notice(notice); }

void CocoaBackend::exit(int code) { end_process(code); }

NSStatusItem* CocoaBackend::status_item() const { return tray_; }

void CocoaBackend::show_menu_on_request(const std::string& request_name) { menu_request_name_ = request_name; }

std::optional<std::string> CocoaBackend::show_menu_from_icon() {
    @autoreleasepool {
        if (auto why_not = why_menu_cannot_open(place_of(tray_))) return why_not;
#ifndef GNUSTEP
        // A click on the icon's button opens the status item's menu under it.
        [[tray_ button] performClick:nil];
#endif
    }
    return std::nullopt;
}

void ask_running_copy_to_show_menu(const std::string& request_name) {
    @autoreleasepool {
        // Immediately: the running copy may be an accessory app in the background. No user info,
        // no object: nothing but the name crosses to the other process.
        [[NSDistributedNotificationCenter defaultCenter] postNotificationName:ns_text(request_name)
                                                                       object:nil
                                                                     userInfo:nil
                                                           deliverImmediately:YES];
    }
}

void CocoaBackend::menu_item_chosen(const std::string& item_id) {
    if (on_click_) on_click_(item_id);
}

}  // namespace ombrel::shell::cocoa
