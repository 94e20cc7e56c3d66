// Apple's <ServiceManagement/ServiceManagement.h>, only what the macOS edition uses, each with the
// availability Apple's documentation gives (see ../README.md).
#pragma once

#import <Foundation/Foundation.h>

// The documentation gives the status values macOS 10.6; the class that returns them is macOS 13.
typedef NS_ENUM(NSInteger, SMAppServiceStatus) {
    SMAppServiceStatusNotRegistered OMBREL_MACOS(10.6) = 0,
    SMAppServiceStatusEnabled OMBREL_MACOS(10.6) = 1,
    SMAppServiceStatusRequiresApproval OMBREL_MACOS(10.6) = 2,
    SMAppServiceStatusNotFound OMBREL_MACOS(10.6) = 3,
} OMBREL_MACOS(10.6);

OMBREL_MACOS(13.0)
@interface SMAppService : NSObject
+ (SMAppServiceStatus)statusForLegacyURL:(NSURL*)url OMBREL_MACOS(13.0);
+ (void)openSystemSettingsLoginItems OMBREL_MACOS(13.0);
@end
