#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "desktop/desktop_changes.h"

#import <AppKit/AppKit.h>

#include <utility>

using DesktopChanged = std::function<void()>;

#ifdef GNUSTEP
// GNUstep has no Spaces and no name for them; Apple's name, so the smoke run on Linux can post it.
static NSString* const NSWorkspaceActiveSpaceDidChangeNotification = @"NSWorkspaceActiveSpaceDidChangeNotification";
#endif

// Hands each notification to the action. The instance variable stays a plain pointer: GCC
// cannot encode C++ class types in Objective-C types.
@interface OmbrelDesktopChangeObserver : NSObject {
    void* changed_;  // owned DesktopChanged, for the life of the process
}
- (id)initWithAction:(void*)action;
- (void)desktopChanged:(NSNotification*)notification;
@end

@implementation OmbrelDesktopChangeObserver

- (id)initWithAction:(void*)action {
    self = [super init];
    if (self != nil) {
        changed_ = action;
    } else {
        delete static_cast<DesktopChanged*>(action);
    }
    return self;
}

- (void)desktopChanged:(NSNotification*)notification {
    (void)notification;
    (*static_cast<DesktopChanged*>(changed_))();
}

@end

namespace ombrel::desktop {

void watch_desktop_changes(const std::function<void()>& on_change) {
    if (!on_change) return;
    // Never released or removed: observed until the process ends.
    OmbrelDesktopChangeObserver* observer =
        [[OmbrelDesktopChangeObserver alloc] initWithAction:new DesktopChanged(on_change)];
    if (observer == nil) return;
    // The Space notification reaches only the workspace's own center, never the default one.
    [[[NSWorkspace sharedWorkspace] notificationCenter] addObserver:observer
                                                           selector:@selector(desktopChanged:)
                                                               name:NSWorkspaceActiveSpaceDidChangeNotification
                                                             object:nil];
    [[NSNotificationCenter defaultCenter] addObserver:observer
                                             selector:@selector(desktopChanged:)
                                                 name:NSApplicationDidChangeScreenParametersNotification
                                               object:nil];
}

}  // namespace ombrel::desktop
