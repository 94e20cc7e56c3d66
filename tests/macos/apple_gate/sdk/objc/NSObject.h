// The Objective-C runtime's root class and basic types, as Apple's <objc/objc.h> and <objc/NSObject.h>
// name them, for the Apple gate. id, Class, SEL and instancetype are clang's own.
#pragma once

#include <stddef.h>

#include <ombrel_availability.h>

// x86_64 macOS: BOOL is a signed char (a C bool on arm64; the gate compiles for x86_64).
typedef signed char BOOL OMBREL_MACOS(10.0);
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr
#define Nil nullptr

OMBREL_MACOS(10.0)
@protocol NSObject
- (BOOL)isKindOfClass:(Class)aClass OMBREL_MACOS(10.0);
- (BOOL)respondsToSelector:(SEL)aSelector OMBREL_MACOS(10.0);
- (instancetype)retain OMBREL_MACOS(10.0);
- (oneway void)release OMBREL_MACOS(10.0);
- (instancetype)autorelease OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
__attribute__((objc_root_class))
@interface NSObject<NSObject> {
    Class isa;
}
+ (instancetype)alloc OMBREL_MACOS(10.0);
+ (instancetype)new OMBREL_MACOS(10.0);
+ (Class)class OMBREL_MACOS(10.0);
- (instancetype)init OMBREL_MACOS(10.0);
- (void)dealloc OMBREL_MACOS(10.0);
@end
