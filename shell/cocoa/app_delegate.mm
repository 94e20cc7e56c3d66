#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/app_delegate.h"

#include <utility>

#include "shell/end_process.h"

namespace {

using ReadyAction = std::function<void()>;

}  // namespace

@interface OmbrelAppDelegate ()
- (id)initWithAction:(void*)action;
@end

@implementation OmbrelAppDelegate

- (id)initWithAction:(void*)action {
    self = [super init];
    if (self != nil) {
        ready_ = action;
    } else {
        delete static_cast<ReadyAction*>(action);
    }
    return self;
}

- (void)dealloc {
    delete static_cast<ReadyAction*>(ready_);
    [super dealloc];
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    ReadyAction* action = static_cast<ReadyAction*>(ready_);
    if (action == nullptr || !*action) return;
    // Once only, even if the notification came again.
    ReadyAction ready = std::move(*action);
    *action = nullptr;
    ready();
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
    (void)sender;
    ombrel::shell::end_process(0);
}

@end

namespace ombrel::shell::cocoa {

OmbrelAppDelegate* make_app_delegate(const std::function<void()>& on_ready) {
    return [[OmbrelAppDelegate alloc] initWithAction:new ReadyAction(on_ready)];
}

}  // namespace ombrel::shell::cocoa
