#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/native_menu.h"

#import "shell/cocoa/menu_target.h"

#include "base/format.h"

namespace ombrel::shell::cocoa {

NSString* make_ns_string(const std::string& text) {
    NSString* string = [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
    return [string autorelease];
}

Result<NSMenu*> build_native_menu(const MenuModel& model, OmbrelMenuTarget* target) {
    NSMenu* menu = [[[NSMenu alloc] initWithTitle:@""] autorelease];
    if (menu == nil) return make_error("unable to create the tray menu");
    // The model alone decides which items are enabled.
    [menu setAutoenablesItems:NO];

    for (const MenuItem& entry : model) {
        NSString* title = make_ns_string(entry.label);
        NSString* item_id = make_ns_string(entry.id);
        if (title == nil || item_id == nil) {
            return make_error(format_message("menu item {} is not valid UTF-8", entry.id));
        }
        NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:title action:@selector(menuItemChosen:) keyEquivalent:@""];
        if (item == nil) return make_error(format_message("unable to create menu item {}", entry.id));
        [item setTarget:target];
        [item setRepresentedObject:item_id];
        [item setEnabled:entry.enabled ? YES : NO];
        [menu addItem:item];
        [item release];  // the menu holds it now
    }
    return menu;
}

}  // namespace ombrel::shell::cocoa
