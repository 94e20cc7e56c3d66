// Apple's <UserNotifications/UserNotifications.h>, what the macOS edition uses of it, with the
// availability Apple's SDK gives it (for the Apple gate; see ../apple_only_api.h). The framework
// and every name below are macOS 10.14 and later.
#pragma once

#import <Foundation/Foundation.h>

#define OMBREL_UN_MACOS __attribute__((availability(macos, introduced = 10.14)))

typedef NS_OPTIONS(NSUInteger, UNAuthorizationOptions) {
    UNAuthorizationOptionBadge = (1 << 0),
    UNAuthorizationOptionSound = (1 << 1),
    UNAuthorizationOptionAlert = (1 << 2),
} OMBREL_UN_MACOS;

typedef NS_OPTIONS(NSUInteger, UNNotificationPresentationOptions) {
    UNNotificationPresentationOptionBadge = (1 << 0),
    UNNotificationPresentationOptionSound = (1 << 1),
    UNNotificationPresentationOptionAlert = (1 << 2),
} OMBREL_UN_MACOS;

extern NSString* const UNNotificationDefaultActionIdentifier OMBREL_UN_MACOS;

OMBREL_UN_MACOS
@interface UNNotificationContent : NSObject <NSCopying>
@property(readonly, copy) NSString* title;
@property(readonly, copy) NSString* body;
@property(readonly, copy) NSDictionary* userInfo;
@end

OMBREL_UN_MACOS
@interface UNMutableNotificationContent : UNNotificationContent
@property(copy) NSString* title;
@property(copy) NSString* body;
@property(copy) NSDictionary* userInfo;
@end

OMBREL_UN_MACOS
@interface UNNotificationTrigger : NSObject
@end

OMBREL_UN_MACOS
@interface UNNotificationRequest : NSObject
+ (instancetype)requestWithIdentifier:(NSString*)identifier
                              content:(UNNotificationContent*)content
                              trigger:(UNNotificationTrigger*)trigger;
@property(readonly, copy) NSString* identifier;
@property(readonly, copy) UNNotificationContent* content;
@end

OMBREL_UN_MACOS
@interface UNNotification : NSObject
@property(readonly, copy) UNNotificationRequest* request;
@end

OMBREL_UN_MACOS
@interface UNNotificationResponse : NSObject
@property(readonly, copy) UNNotification* notification;
@property(readonly, copy) NSString* actionIdentifier;
@end

@class UNUserNotificationCenter;

OMBREL_UN_MACOS
@protocol UNUserNotificationCenterDelegate <NSObject>
@optional
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler;
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler;
@end

OMBREL_UN_MACOS
@interface UNUserNotificationCenter : NSObject
+ (UNUserNotificationCenter*)currentNotificationCenter;
@property(nonatomic, assign) id<UNUserNotificationCenterDelegate> delegate;
- (void)requestAuthorizationWithOptions:(UNAuthorizationOptions)options
                      completionHandler:(void (^)(BOOL granted, NSError* error))completionHandler;
- (void)addNotificationRequest:(UNNotificationRequest*)request
         withCompletionHandler:(void (^)(NSError* error))completionHandler;
@end
