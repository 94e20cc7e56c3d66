// Apple's <UserNotifications/UserNotifications.h>, only what the macOS edition uses, each with the
// availability Apple's documentation gives (see ../README.md). The whole framework is macOS 10.14.
#pragma once

#import <Foundation/Foundation.h>

typedef NS_OPTIONS(NSUInteger, UNAuthorizationOptions) {
    UNAuthorizationOptionAlert OMBREL_MACOS(10.14) = 1 << 2,
} OMBREL_MACOS(10.14);

typedef NS_OPTIONS(NSUInteger, UNNotificationPresentationOptions) {
    UNNotificationPresentationOptionAlert OMBREL_MACOS_DEPRECATED(
        10.14, 11.0, "Use UNNotificationPresentationOptionList and UNNotificationPresentationOptionBanner") = 1 << 2,
} OMBREL_MACOS(10.14);

OMBREL_MACOS(10.14)
@interface UNNotificationContent : NSObject
- (NSString*)title OMBREL_MACOS(10.14);
- (NSDictionary*)userInfo OMBREL_MACOS(10.14);
@end

OMBREL_MACOS(10.14)
@interface UNMutableNotificationContent : UNNotificationContent
- (void)setTitle:(NSString*)title OMBREL_MACOS(10.14);
- (void)setBody:(NSString*)body OMBREL_MACOS(10.14);
- (void)setUserInfo:(NSDictionary*)userInfo OMBREL_MACOS(10.14);
@end

OMBREL_MACOS(10.14)
@interface UNNotificationTrigger : NSObject
@end

OMBREL_MACOS(10.14)
@interface UNNotificationRequest : NSObject
+ (instancetype)requestWithIdentifier:(NSString*)identifier
                              content:(UNNotificationContent*)content
                              trigger:(UNNotificationTrigger*)trigger OMBREL_MACOS(10.14);
- (UNNotificationContent*)content OMBREL_MACOS(10.14);
@end

OMBREL_MACOS(10.14)
@interface UNNotification : NSObject
- (UNNotificationRequest*)request OMBREL_MACOS(10.14);
@end

OMBREL_MACOS(10.14)
@interface UNNotificationResponse : NSObject
- (UNNotification*)notification OMBREL_MACOS(10.14);
- (NSString*)actionIdentifier OMBREL_MACOS(10.14);
@end

FOUNDATION_EXPORT NSString* const UNNotificationDefaultActionIdentifier OMBREL_MACOS(10.14);

@protocol UNUserNotificationCenterDelegate;

OMBREL_MACOS(10.14)
@interface UNUserNotificationCenter : NSObject
+ (UNUserNotificationCenter*)currentNotificationCenter OMBREL_MACOS(10.14);
- (void)setDelegate:(id<UNUserNotificationCenterDelegate>)delegate OMBREL_MACOS(10.14);
- (void)requestAuthorizationWithOptions:(UNAuthorizationOptions)options
                      completionHandler:(void (^)(BOOL granted, NSError* error))completionHandler OMBREL_MACOS(10.14);
- (void)addNotificationRequest:(UNNotificationRequest*)request
         withCompletionHandler:(void (^)(NSError* error))completionHandler OMBREL_MACOS(10.14);
@end

OMBREL_MACOS(10.14)
@protocol UNUserNotificationCenterDelegate <NSObject>
@optional
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler
    OMBREL_MACOS(10.14);
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler OMBREL_MACOS(10.14);
@end
