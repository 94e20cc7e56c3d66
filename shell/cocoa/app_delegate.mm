#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/app_delegate.h"

#include <utility>

#import "shell/cocoa/user_notice.h"

#include "shell/end_process.h"

namespace {

using Action = std::function<void()>;

}  // namespace

@interface OmbrelAppDelegate ()
- (id)initWithReady:(void*)ready reopen:(void*)reopen;
@end

@implementation OmbrelAppDelegate

- (id)initWithReady:(void*)ready reopen:(void*)reopen {
    self = [super init];
    if (self != nil) {
        ready_ = ready;
        reopen_ = reopen;
    } else {
        delete static_cast<Action*>(ready);
        delete static_cast<Action*>(reopen);
    }
    return self;
}

- (void)dealloc {
    delete static_cast<Action*>(ready_);
    delete static_cast<Action*>(reopen_);
    [super dealloc];
}

// The notification centre hands a click that launched or reached the app to its delegate only
// if it is in place before launching finishes.
- (void)applicationWillFinishLaunching:(NSNotification*)notification {
    (void)notification;
    ombrel::shell::cocoa::take_notice_clicks();
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    Action* action = static_cast<Action*>(ready_);
    if (action == nullptr || !*action) return;
    // Once only, even if the notification came again.
    Action ready = std::move(*action);
    *action = nullptr;
    ready();
}

// The app has no window to bring back: the menu of its icon stands for it. NO: AppKit has
// nothing of its own to do.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    (void)sender;
    (void)flag;
    [self showMenuRequested:nil];
    return NO;
}

- (void)showMenuRequested:(NSNotification*)notification {
    (void)notification;
    const Action* action = static_cast<const Action*>(reopen_);
    if (action != nullptr && *action) (*action)();
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
    (void)sender;
    ombrel::shell::end_process(0);
}

@end

namespace ombrel::shell::cocoa {

OmbrelAppDelegate* make_app_delegate(const std::function<void()>& on_ready, const std::function<void()>& on_reopen) {
    return [[OmbrelAppDelegate alloc] initWithReady:new Action(on_ready) reopen:new Action(on_reopen)];
}

}  // namespace ombrel::shell::cocoa
