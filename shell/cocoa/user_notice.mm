#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/user_notice.h"

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>
#ifndef GNUSTEP
#import <ServiceManagement/ServiceManagement.h>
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
// Which settings pane a click opens, where no URL names it.
NSString* const kPaneKey = @"action_pane";
NSString* const kLoginItemsPane = @"login_items";

bool is_text(id value) { return [value isKindOfClass:[NSString class]]; }

void open_login_items_pane() {
#ifndef GNUSTEP
    if (@available(macOS 13.0, *)) {
        [SMAppService openSystemSettingsLoginItems];
        return;
    }
#endif
    // Only macOS 13 and later switch login items off, and have this pane.
    LOG_WARN("No Login Items pane to open from the notice on this system");
}

// Main thread only: the workspace and the settings pane are opened from there.
void open_action(NSDictionary* user_info) {
    NSString* pane = [user_info objectForKey:kPaneKey];
    if (is_text(pane) && [pane isEqualToString:kLoginItemsPane]) {
        open_login_items_pane();
        return;
    }
    NSString* link = [user_info objectForKey:kUrlKey];
    if (!is_text(link) || [link length] == 0) return;
    NSURL* url = [NSURL URLWithString:link];
    if (url == nil || ![[NSWorkspace sharedWorkspace] openURL:url])
        LOG_WARN("Cannot open {} from the notice", text_of(link));
}

// The notification centres serve an application the system knows by its bundle identifier;
// the User Notifications framework stops a process without one.
bool can_post_notices() { return [[NSBundle mainBundle] bundleIdentifier] != nil; }

// What a click on the notice opens, as the notice carries it to the click.
NSDictionary* action_of(NSDictionary* notice) {
    return [NSDictionary dictionaryWithObjectsAndKeys:[notice objectForKey:kUrlKey], kUrlKey,
                                                      [notice objectForKey:kPaneKey], kPaneKey, nil];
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
+ (void)openActionOnMainThread:(NSDictionary*)userInfo;
- (void)post:(NSDictionary*)notice;
- (void)takeClicks;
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

+ (void)openActionOnMainThread:(NSDictionary*)userInfo {
    open_action(userInfo);
}

// The centres may report a click on any thread: the action waits for the main thread.
+ (void)openActionOf:(NSDictionary*)userInfo {
    [OmbrelNoticeCenter performSelectorOnMainThread:@selector(openActionOnMainThread:)
                                         withObject:userInfo
                                      waitUntilDone:NO];
}

- (void)takeClicks {
    if (!can_post_notices()) return;
#ifndef GNUSTEP
    if (@available(macOS 10.14, *)) {
        [self takeClicksOfUserNotifications];
        return;
    }
#endif
    Class center_class = NSClassFromString(@"NSUserNotificationCenter");
    [[center_class defaultUserNotificationCenter] setDelegate:self];
}

- (void)post:(NSDictionary*)notice {
    if (!can_post_notices()) {
        ++g_counts.dropped;
        LOG_WARN("Notices cannot be shown by a program outside an app bundle; not shown: {}",
                 text_of([notice objectForKey:@"title"]));
        return;
    }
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
    [note setUserInfo:action_of(notice)];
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
    [OmbrelNoticeCenter openActionOf:[note userInfo]];
}

#ifndef GNUSTEP
- (void)takeClicksOfUserNotifications OMBREL_FROM_MACOS_10_14 {
    [[UNUserNotificationCenter currentNotificationCenter] setDelegate:self];
}

- (void)postThroughUserNotifications:(NSDictionary*)notice OMBREL_FROM_MACOS_10_14 {
    UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
    [center setDelegate:self];  // already so when launching took the clicks; kept for a post before that
    UNMutableNotificationContent* content = [[[UNMutableNotificationContent alloc] init] autorelease];
    [content setTitle:[notice objectForKey:@"title"]];
    [content setBody:[notice objectForKey:@"body"]];
    [content setUserInfo:action_of(notice)];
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
        [OmbrelNoticeCenter openActionOf:[[[[response notification] request] content] userInfo]];
    completionHandler();
}
#endif

@end

namespace ombrel::shell::cocoa {

void post_user_notice(const Notice& notice) {
    @autoreleasepool {
        NSDictionary* fields = [NSDictionary
            dictionaryWithObjectsAndKeys:ns_text(notice.id), @"id", ns_text(notice.title), @"title",
                                         ns_text(notice.body), @"body", ns_text(notice.action_url), kUrlKey,
                                         notice.opens_login_items ? kLoginItemsPane : @"", kPaneKey, nil];
        // Not waiting: the caller may be the command thread while the main thread is busy.
        // Queued in the run loop's common modes, so a notice also goes out while the menu is open.
        [OmbrelNoticeCenter performSelectorOnMainThread:@selector(postOnMainThread:)
                                             withObject:fields
                                          waitUntilDone:NO];
    }
}

void take_notice_clicks() {
    @autoreleasepool {
        [[OmbrelNoticeCenter shared] takeClicks];
    }
}

NoticeCounts user_notice_counts() { return g_counts; }

}  // namespace ombrel::shell::cocoa
