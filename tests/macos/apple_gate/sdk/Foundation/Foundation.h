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

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double CGFloat;
typedef double NSTimeInterval;

struct CGSize {
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;
typedef CGSize NSSize;

OMBREL_MACOS(10.0) static inline NSSize NSMakeSize(CGFloat w, CGFloat h) {
    NSSize size = {w, h};
    return size;
}

typedef NSUInteger NSStringEncoding;
enum {
    NSUTF8StringEncoding OMBREL_MACOS(10.0) = 4,
};

OMBREL_MACOS(10.0)
@interface NSString : NSObject
- (instancetype)initWithBytes:(const void*)bytes
                       length:(NSUInteger)len
                     encoding:(NSStringEncoding)encoding OMBREL_MACOS(10.0);
- (const char*)UTF8String OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSArray<__covariant ObjectType> : NSObject
- (NSUInteger)count OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSURL : NSObject
+ (NSURL*)fileURLWithPath:(NSString*)path isDirectory:(BOOL)isDir OMBREL_MACOS(10.5);
@end

typedef NSString* NSNotificationName;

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
@end

OMBREL_MACOS(10.0)
@interface NSThread : NSObject
+ (BOOL)isMainThread OMBREL_MACOS(10.5);
@end

@interface NSObject (NSThreadPerformAdditions)
- (void)performSelectorOnMainThread:(SEL)aSelector withObject:(id)arg waitUntilDone:(BOOL)wait OMBREL_MACOS(10.0);
@end
