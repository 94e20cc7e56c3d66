// Apple's <ServiceManagement/ServiceManagement.h>, what the macOS edition uses of it, with the
// availability Apple's SDK gives it (for the Apple gate; see ../apple_only_api.h).
#pragma once

#import <Foundation/Foundation.h>

typedef NS_ENUM(NSInteger, SMAppServiceStatus) {
    SMAppServiceStatusNotRegistered = 0,
    SMAppServiceStatusEnabled = 1,
    SMAppServiceStatusRequiresApproval = 2,
    SMAppServiceStatusNotFound = 3,
} __attribute__((availability(macos, introduced = 13.0)));

__attribute__((availability(macos, introduced = 13.0)))
@interface SMAppService : NSObject
+ (SMAppServiceStatus)statusForLegacyURL:(NSURL*)url;
@end
