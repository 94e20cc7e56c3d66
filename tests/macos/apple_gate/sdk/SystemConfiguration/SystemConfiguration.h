// Apple's <SystemConfiguration/SystemConfiguration.h>, only what the macOS edition uses, each
// with the availability Apple's documentation gives (see ../README.md). Apple deprecates the
// reachability API in macOS 14.4; the deployment target is far below that.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <dispatch/dispatch.h>
#include <ombrel_availability.h>

extern "C" {

typedef const struct __SCNetworkReachability* SCNetworkReachabilityRef OMBREL_MACOS(10.3);

typedef UInt32 SCNetworkReachabilityFlags OMBREL_MACOS(10.3);
enum {
    kSCNetworkReachabilityFlagsTransientConnection OMBREL_MACOS(10.3) = 1 << 0,
    kSCNetworkReachabilityFlagsReachable OMBREL_MACOS(10.3) = 1 << 1,
    kSCNetworkReachabilityFlagsConnectionRequired OMBREL_MACOS(10.3) = 1 << 2,
};

typedef struct {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
} SCNetworkReachabilityContext OMBREL_MACOS(10.3);

typedef void (*SCNetworkReachabilityCallBack)(SCNetworkReachabilityRef target, SCNetworkReachabilityFlags flags,
                                              void* info) OMBREL_MACOS(10.3);

#define OMBREL_REACHABILITY_DEPRECATED(version) \
    OMBREL_MACOS_DEPRECATED(version, 14.4, "No longer supported; use nw_path_monitor")

OMBREL_REACHABILITY_DEPRECATED(10.3)
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(CFAllocatorRef allocator, const char* nodename);
OMBREL_REACHABILITY_DEPRECATED(10.3)
Boolean SCNetworkReachabilitySetCallback(SCNetworkReachabilityRef target, SCNetworkReachabilityCallBack callout,
                                         SCNetworkReachabilityContext* context);
OMBREL_REACHABILITY_DEPRECATED(10.6)
Boolean SCNetworkReachabilitySetDispatchQueue(SCNetworkReachabilityRef target, dispatch_queue_t queue);

}  // extern "C"
