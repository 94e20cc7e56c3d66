#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "desktop/system_events.h"

#import <AppKit/AppKit.h>
#import <SystemConfiguration/SystemConfiguration.h>
#include <dispatch/dispatch.h>

#include <utility>

#include "base/log.h"

using SystemEventHandlers = ombrel::desktop::SystemEventHandlers;

// Hands the workspace's wake notification to the handlers. The instance variable stays a
// plain pointer: GCC cannot encode C++ class types in Objective-C types.
@interface OmbrelWakeObserver : NSObject {
    void* handlers_;  // SystemEventHandlers, for the life of the process
}
- (id)initWithHandlers:(void*)handlers;
- (void)machineWoke:(NSNotification*)notification;
@end

@implementation OmbrelWakeObserver

- (id)initWithHandlers:(void*)handlers {
    self = [super init];
    if (self != nil) handlers_ = handlers;
    return self;
}

- (void)machineWoke:(NSNotification*)notification {
    (void)notification;
    static_cast<SystemEventHandlers*>(handlers_)->woke();
}

@end

namespace ombrel::desktop {

namespace {

// The host of the service's URL ("https://host:port/path" → "host").
std::string host_of(const std::string& url) {
    std::string::size_type start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const std::string::size_type end = url.find_first_of(":/", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Reachable without first bringing a connection up (a VPN on demand, a dial-up line).
void on_reachability(SCNetworkReachabilityRef /*target*/, SCNetworkReachabilityFlags flags, void* info) {
    if ((flags & kSCNetworkReachabilityFlagsReachable) != 0 &&
        (flags & kSCNetworkReachabilityFlagsConnectionRequired) == 0)
        static_cast<SystemEventHandlers*>(info)->network_up();
}

// SCNetworkReachability (macOS 10.3; its dispatch queue from 10.6) tells a change of the
// route to the service, on a queue of its own.
bool watch_reachability(SystemEventHandlers* handlers, const std::string& host) {
    if (host.empty()) return false;
    SCNetworkReachabilityRef target = SCNetworkReachabilityCreateWithName(nullptr, host.c_str());
    if (target == nullptr) return false;
    SCNetworkReachabilityContext context = {0, handlers, nullptr, nullptr, nullptr};
    dispatch_queue_t queue = dispatch_queue_create("ombrel.reachability", DISPATCH_QUEUE_SERIAL);
    if (queue == nullptr || !SCNetworkReachabilitySetCallback(target, on_reachability, &context) ||
        !SCNetworkReachabilitySetDispatchQueue(target, queue)) {
        CFRelease(target);
        return false;
    }
    // The target and its queue are kept until the process ends.
    return true;
}

}  // namespace

void watch_system_events(SystemEventHandlers handlers, const std::string& service_url) {
    // Never released: observed until the process ends.
    auto* kept = new SystemEventHandlers(std::move(handlers));
    OmbrelWakeObserver* observer = [[OmbrelWakeObserver alloc] initWithHandlers:kept];
    if (observer != nil) {
        // Posted only to the workspace's own center, never the default one.
        [[[NSWorkspace sharedWorkspace] notificationCenter] addObserver:observer
                                                               selector:@selector(machineWoke:)
                                                                   name:NSWorkspaceDidWakeNotification
                                                                 object:nil];
    }
    if (!watch_reachability(kept, host_of(service_url)))
        LOG_INFO("Not watching for the network coming back: the route to {} cannot be watched", service_url);
}

}  // namespace ombrel::desktop
