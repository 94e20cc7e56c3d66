#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/user_notice.h"

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>
#ifndef GNUSTEP
#import <UserNotifications/UserNotifications.h>
// What only macOS 10.14 and later run (the User Notifications framework).
#define OMBREL_FROM_MACOS_10_14 __attribute__((availability(macos, introduced = 10.14)))
#endif

#include <string>

#include "base/log.h"

namespace {

ombrel::shell::cocoa::NoticeCounts g_counts;  // main thread only

NSString* ns_text(const std::string& text) { return [NSString stringWithUTF8String:text.c_str()]; }

std::string text_of(NSString* text) { return text == nil ? std::string() : std::string([text UTF8String]); }

NSString* const kUrlKey = @"action_url";

void open_action_url(NSDictionary* user_info) {
    NSString* link = [user_info objectForKey:kUrlKey];
    if (![link isKindOfClass:[NSString class]] || [link length] == 0) return;
    NSURL* url = [NSURL URLWithString:link];
    if (url == nil || ![[NSWorkspace sharedWorkspace] openURL:url])
        LOG_WARN("Cannot open {} from the notice", text_of(link));
}

}  // namespace

// Posts on the main thread and answers the notification centres as their
// delegate: a click opens the notice's URL.
#ifdef GNUSTEP
@interface OmbrelNoticeCenter : NSObject <NSUserNotificationCenterDelegate>
#else
@interface OmbrelNoticeCenter : NSObject <NSUserNotificationCenterDelegate, UNUserNotificationCenterDelegate>
#endif
+ (OmbrelNoticeCenter*)shared;
+ (void)postOnMainThread:(NSDictionary*)notice;
- (void)post:(NSDictionary*)notice;
@end

@implementation OmbrelNoticeCenter

+ (OmbrelNoticeCenter*)shared {
    // Made and used on the main thread only; kept for the whole run.
    static OmbrelNoticeCenter* center = nil;
    if (center == nil) center = [[OmbrelNoticeCenter alloc] init];
    return center;
}

+ (void)postOnMainThread:(NSDictionary*)notice {
    [[OmbrelNoticeCenter shared] post:notice];
}

- (void)post:(NSDictionary*)notice {
#ifndef GNUSTEP
    if (@available(macOS 10.14, *)) {
        [self postThroughUserNotifications:notice];
        return;
    }
#endif
    [self postThroughUserNotificationCenter:notice];
}

- (void)postThroughUserNotificationCenter:(NSDictionary*)notice {
    // Looked up by name: GNUstep declares the class but its library may not have it. The centre
    // is nil for a process the system does not see as an application (no bundle identifier).
    Class center_class = NSClassFromString(@"NSUserNotificationCenter");
    NSUserNotificationCenter* center = [center_class defaultUserNotificationCenter];
    if (center == nil) {
        ++g_counts.dropped;
        LOG_WARN("Notices cannot be shown here; not shown: {}", text_of([notice objectForKey:@"title"]));
        return;
    }
    [center setDelegate:self];
    NSUserNotification* note = [[[NSClassFromString(@"NSUserNotification") alloc] init] autorelease];
    [note setTitle:[notice objectForKey:@"title"]];
    [note setInformativeText:[notice objectForKey:@"body"]];
    [note setUserInfo:[NSDictionary dictionaryWithObject:[notice objectForKey:kUrlKey] forKey:kUrlKey]];
    [center deliverNotification:note];
    ++g_counts.delivered;
}

// The app has no window: the notice shows even while the app is active (its menu open).
- (BOOL)userNotificationCenter:(NSUserNotificationCenter*)center shouldPresentNotification:(NSUserNotification*)note {
    (void)center;
    (void)note;
    return YES;
}

- (void)userNotificationCenter:(NSUserNotificationCenter*)center didActivateNotification:(NSUserNotification*)note {
    (void)center;
    open_action_url([note userInfo]);
}

#ifndef GNUSTEP
- (void)postThroughUserNotifications:(NSDictionary*)notice OMBREL_FROM_MACOS_10_14 {
    UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
    [center setDelegate:self];
    UNMutableNotificationContent* content = [[[UNMutableNotificationContent alloc] init] autorelease];
    [content setTitle:[notice objectForKey:@"title"]];
    [content setBody:[notice objectForKey:@"body"]];
    [content setUserInfo:[NSDictionary dictionaryWithObject:[notice objectForKey:kUrlKey] forKey:kUrlKey]];
    UNNotificationRequest* request = [UNNotificationRequest requestWithIdentifier:[notice objectForKey:@"id"]
                                                                          content:content
                                                                          trigger:nil];
    // Asks the user the first time only; later calls answer at once with the user's choice.
    // The handler may run on any thread; the centre's calls are safe from any thread.
    [center
        requestAuthorizationWithOptions:UNAuthorizationOptionAlert
                      completionHandler:^(BOOL granted, NSError* error) {
                        if (!granted) {
                            LOG_WARN("Notices are off for this app ({}); not shown: {}",
                                     error != nil ? text_of([error localizedDescription]) : std::string("not allowed"),
                                     text_of([[request content] title]));
                            return;
                        }
                        [center addNotificationRequest:request
                                 withCompletionHandler:^(NSError* added) {
                                   if (added != nil)
                                       LOG_WARN("Notice not shown: {}", text_of([added localizedDescription]));
                                 }];
                      }];
    ++g_counts.delivered;
}

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler
    OMBREL_FROM_MACOS_10_14 {
    (void)center;
    (void)notification;
    completionHandler(UNNotificationPresentationOptionAlert);
}

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler OMBREL_FROM_MACOS_10_14 {
    (void)center;
    if ([[response actionIdentifier] isEqualToString:UNNotificationDefaultActionIdentifier])
        open_action_url([[[[response notification] request] content] userInfo]);
    completionHandler();
}
#endif

@end

namespace ombrel::shell::cocoa {

void post_user_notice(const Notice& notice) {
    @autoreleasepool {
        NSDictionary* fields = [NSDictionary
            dictionaryWithObjectsAndKeys:ns_text(notice.id), @"id", ns_text(notice.title), @"title",
                                         ns_text(notice.body), @"body", ns_text(notice.action_url), kUrlKey, nil];
        // Not waiting: the caller may be the command thread while the main thread is busy.
        // Queued in the run loop's common modes, so a notice also goes out while the menu is open.
        [OmbrelNoticeCenter performSelectorOnMainThread:@selector(postOnMainThread:)
                                             withObject:fields
                                          waitUntilDone:NO];
    }
}

NoticeCounts user_notice_counts() { return g_counts; }

}  // namespace ombrel::shell::cocoa
