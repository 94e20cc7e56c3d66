#pragma once

// Objective-C++ only: the application delegate that reports when the loop is ready.

#include <functional>

#import <AppKit/AppKit.h>

// Calls the ready action once, when the application has finished launching,
// and ends the process at once when the system asks the application to
// terminate (logout, "Quit" from the Dock or another application): like the
// menu's quit, with status 0 and without exit handlers or static destructors,
// which -[NSApplication terminate:] would run while the worker may still be
// inside them.
// Objective-C method and instance variable types stay plain pointers: GCC
// cannot encode C++ class types in them.
@interface OmbrelAppDelegate : NSObject <NSApplicationDelegate> {
    void* ready_;  // owned std::function<void()>
}
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender;
@end

namespace ombrel::shell::cocoa {

// A new delegate (retained: the caller releases it) holding a copy of the action.
OmbrelAppDelegate* make_app_delegate(const std::function<void()>& on_ready);

}  // namespace ombrel::shell::cocoa
