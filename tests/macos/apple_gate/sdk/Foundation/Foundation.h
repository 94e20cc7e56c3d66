// Apple's <Foundation/Foundation.h>, only what the macOS edition uses, each with the availability
// Apple's documentation gives (see ../README.md).
#pragma once

#import <objc/NSObject.h>

#define FOUNDATION_EXPORT extern "C"
#define NS_ENUM(type, name)                                          \
    enum __attribute__((enum_extensibility(open))) name : type name; \
    enum name : type
#define NS_OPTIONS(type, name)                                                  \
    enum __attribute__((flag_enum, enum_extensibility(open))) name : type name; \
    enum name : type

typedef long NSInteger OMBREL_MACOS(10.0);
typedef unsigned long NSUInteger OMBREL_MACOS(10.0);
typedef double CGFloat OMBREL_MACOS(10.0);
typedef double NSTimeInterval OMBREL_MACOS(10.0);

struct OMBREL_MACOS(10.0) CGSize {
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;
typedef CGSize NSSize OMBREL_MACOS(10.0);

OMBREL_MACOS(10.0) static inline NSSize NSMakeSize(CGFloat w, CGFloat h) {
    NSSize size = {w, h};
    return size;
}

struct OMBREL_MACOS(10.0) CGPoint {
    CGFloat x;
    CGFloat y;
};
typedef struct CGPoint CGPoint;
typedef CGPoint NSPoint OMBREL_MACOS(10.0);

struct OMBREL_MACOS(10.0) CGRect {
    CGPoint origin;
    CGSize size;
};
typedef struct CGRect CGRect;
typedef CGRect NSRect OMBREL_MACOS(10.0);

typedef NSUInteger NSStringEncoding OMBREL_MACOS(10.0);
enum {
    NSUTF8StringEncoding OMBREL_MACOS(10.0) = 4,
};

OMBREL_MACOS(10.0)
@interface NSString : NSObject
- (instancetype)initWithBytes:(const void*)bytes
                       length:(NSUInteger)len
                     encoding:(NSStringEncoding)encoding OMBREL_MACOS(10.0);
- (const char*)UTF8String OMBREL_MACOS(10.0);
+ (instancetype)stringWithUTF8String:(const char*)nullTerminatedCString OMBREL_MACOS(10.0);
- (NSUInteger)length OMBREL_MACOS(10.0);
- (BOOL)isEqualToString:(NSString*)aString OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSArray<__covariant ObjectType> : NSObject
- (NSUInteger)count OMBREL_MACOS(10.0);
- (ObjectType)objectAtIndex:(NSUInteger)index OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSDictionary<KeyType, ObjectType> : NSObject
- (ObjectType)objectForKey:(KeyType)aKey OMBREL_MACOS(10.0);
+ (instancetype)dictionaryWithObject:(ObjectType)object forKey:(KeyType)key OMBREL_MACOS(10.0);
+ (instancetype)dictionaryWithObjectsAndKeys:(id)firstObject, ... __attribute__((sentinel))OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSURL : NSObject
+ (NSURL*)fileURLWithPath:(NSString*)path isDirectory:(BOOL)isDir OMBREL_MACOS(10.5);
+ (instancetype)URLWithString:(NSString*)URLString OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSError : NSObject
- (NSString*)localizedDescription OMBREL_MACOS(10.0);
@end

FOUNDATION_EXPORT Class NSClassFromString(NSString* aClassName) OMBREL_MACOS(10.0);

typedef NSString* NSNotificationName OMBREL_MACOS(10.0);

OMBREL_MACOS(10.0)
@interface NSNotification : NSObject
- (NSNotificationName)name OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSNotificationCenter : NSObject
+ (NSNotificationCenter*)defaultCenter OMBREL_MACOS(10.0);
- (void)addObserver:(id)observer
           selector:(SEL)aSelector
               name:(NSNotificationName)aName
             object:(id)anObject OMBREL_MACOS(10.0);
- (void)removeObserver:(id)observer OMBREL_MACOS(10.0);
@end

// Notifications between processes of one login session.
OMBREL_MACOS(10.0)
@interface NSDistributedNotificationCenter : NSNotificationCenter
+ (NSDistributedNotificationCenter*)defaultCenter OMBREL_MACOS(10.0);
- (void)postNotificationName:(NSNotificationName)name
                      object:(NSString*)object
                    userInfo:(NSDictionary*)userInfo
          deliverImmediately:(BOOL)deliverImmediately OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSBundle : NSObject
+ (NSBundle*)mainBundle OMBREL_MACOS(10.0);
- (NSString*)bundleIdentifier OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSThread : NSObject
+ (BOOL)isMainThread OMBREL_MACOS(10.5);
@end

OMBREL_MACOS(10.0)
@interface NSObject (NSThreadPerformAdditions)
- (void)performSelectorOnMainThread:(SEL)aSelector withObject:(id)arg waitUntilDone:(BOOL)wait OMBREL_MACOS(10.0);
@end

// User notifications before the User Notifications framework (UserNotifications/): macOS 10.8 to 11.

#define OMBREL_NS_USER_NOTIFICATION(version) \
    OMBREL_MACOS_DEPRECATED(version, 11.0,   \
                            "All NSUserNotifications API should be replaced with UserNotifications.frameworks API")

OMBREL_NS_USER_NOTIFICATION(10.8)
@interface NSUserNotification : NSObject
- (void)setTitle:(NSString*)title OMBREL_NS_USER_NOTIFICATION(10.8);
- (void)setInformativeText:(NSString*)informativeText OMBREL_NS_USER_NOTIFICATION(10.8);
- (NSDictionary<NSString*, id>*)userInfo OMBREL_NS_USER_NOTIFICATION(10.8);
- (void)setUserInfo:(NSDictionary<NSString*, id>*)userInfo OMBREL_NS_USER_NOTIFICATION(10.8);
@end

@protocol NSUserNotificationCenterDelegate;

OMBREL_NS_USER_NOTIFICATION(10.8)
@interface NSUserNotificationCenter : NSObject
+ (NSUserNotificationCenter*)defaultUserNotificationCenter OMBREL_NS_USER_NOTIFICATION(10.8);
- (void)setDelegate:(id<NSUserNotificationCenterDelegate>)delegate OMBREL_NS_USER_NOTIFICATION(10.8);
- (void)deliverNotification:(NSUserNotification*)notification OMBREL_NS_USER_NOTIFICATION(10.8);
@end

OMBREL_NS_USER_NOTIFICATION(10.8)
@protocol NSUserNotificationCenterDelegate <NSObject>
@optional
- (BOOL)userNotificationCenter:(NSUserNotificationCenter*)center
     shouldPresentNotification:(NSUserNotification*)notification OMBREL_NS_USER_NOTIFICATION(10.8);
- (void)userNotificationCenter:(NSUserNotificationCenter*)center
       didActivateNotification:(NSUserNotification*)notification OMBREL_NS_USER_NOTIFICATION(10.8);
@end
