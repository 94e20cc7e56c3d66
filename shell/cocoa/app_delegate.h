#pragma once

// Objective-C++ only: the application delegate that reports when the loop is ready.

#include <functional>

#import <AppKit/AppKit.h>

// Takes the clicks on notices before launching finishes (a click on a notice of an
// earlier run starts or reaches the app then); calls the ready action once, when the
// application has finished launching; calls the reopen action when the user opens
// the app again while it runs (Finder, Spotlight, `open`), or when a second launch
// asks for it (showMenuRequested:, a distributed notification), and ends the process
// at once when the system asks the application to terminate (logout, "Quit" from the
// Dock or another application): like the menu's quit, with status 0 and without exit
// handlers or static destructors, which -[NSApplication terminate:] would run while
// the worker may still be inside them.
// Objective-C method and instance variable types stay plain pointers: GCC
// cannot encode C++ class types in them.
@interface OmbrelAppDelegate : NSObject <NSApplicationDelegate> {
    void* ready_;   // owned std::function<void()>
    void* reopen_;  // owned std::function<void()>
}
- (void)applicationWillFinishLaunching:(NSNotification*)notification;
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (void)showMenuRequested:(NSNotification*)notification;
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender;
@end

namespace ombrel::shell::cocoa {

// A new delegate (retained: the caller releases it) holding copies of the actions.
OmbrelAppDelegate* make_app_delegate(const std::function<void()>& on_ready, const std::function<void()>& on_reopen);

}  // namespace ombrel::shell::cocoa
