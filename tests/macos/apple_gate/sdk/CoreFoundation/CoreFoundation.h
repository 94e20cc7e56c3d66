// Apple's <CoreFoundation/CoreFoundation.h>, only what the macOS edition uses, each with the
// availability Apple's documentation gives (see ../README.md).
#pragma once

#include <ombrel_availability.h>

extern "C" {

typedef unsigned char Boolean OMBREL_MACOS(10.0);
typedef unsigned char UInt8 OMBREL_MACOS(10.0);
typedef signed int SInt32 OMBREL_MACOS(10.0);
typedef unsigned int UInt32 OMBREL_MACOS(10.0);
typedef long CFIndex OMBREL_MACOS(10.0);
typedef unsigned long CFTypeID OMBREL_MACOS(10.0);
typedef double CFTimeInterval OMBREL_MACOS(10.0);
typedef CFTimeInterval CFAbsoluteTime OMBREL_MACOS(10.0);
typedef UInt32 CFStringEncoding OMBREL_MACOS(10.0);

typedef const void* CFTypeRef OMBREL_MACOS(10.0);
typedef const struct __CFAllocator* CFAllocatorRef OMBREL_MACOS(10.0);
typedef const struct __CFString* CFStringRef OMBREL_MACOS(10.0);
typedef const struct __CFArray* CFArrayRef OMBREL_MACOS(10.0);
typedef const struct __CFDictionary* CFDictionaryRef OMBREL_MACOS(10.0);
typedef const struct __CFNumber* CFNumberRef OMBREL_MACOS(10.0);
typedef const struct __CFURL* CFURLRef OMBREL_MACOS(10.0);
typedef struct __CFError* CFErrorRef OMBREL_MACOS(10.0);
typedef struct __CFRunLoop* CFRunLoopRef OMBREL_MACOS(10.0);
typedef struct __CFRunLoopSource* CFRunLoopSourceRef OMBREL_MACOS(10.0);
typedef CFStringRef CFRunLoopMode OMBREL_MACOS(10.0);

enum {
    kCFStringEncodingUTF8 OMBREL_MACOS(10.0) = 0x08000100,
};

typedef CFIndex CFNumberType OMBREL_MACOS(10.0);
enum {
    kCFNumberIntType OMBREL_MACOS(10.0) = 9,
};

// A constant string, as Apple's header spells it with clang's builtin.
#define CFSTR(text) ((CFStringRef)__builtin___CFStringMakeConstantString("" text ""))

OMBREL_MACOS(10.0) void CFRelease(CFTypeRef cf);
OMBREL_MACOS(10.0) CFTypeRef CFRetain(CFTypeRef cf);
OMBREL_MACOS(10.0) CFTypeID CFGetTypeID(CFTypeRef cf);
OMBREL_MACOS(10.0) Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);

OMBREL_MACOS(10.0) CFTypeID CFStringGetTypeID(void);
OMBREL_MACOS(10.0) CFIndex CFStringGetLength(CFStringRef theString);
OMBREL_MACOS(10.0) CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
OMBREL_MACOS(10.0)
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

OMBREL_MACOS(10.0) CFTypeID CFArrayGetTypeID(void);
OMBREL_MACOS(10.0) CFIndex CFArrayGetCount(CFArrayRef theArray);
OMBREL_MACOS(10.0) const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

OMBREL_MACOS(10.0) CFTypeID CFDictionaryGetTypeID(void);
OMBREL_MACOS(10.0) const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);

OMBREL_MACOS(10.0) CFTypeID CFNumberGetTypeID(void);
OMBREL_MACOS(10.0) Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

OMBREL_MACOS(10.0) CFTypeID CFURLGetTypeID(void);
OMBREL_MACOS(10.0)
CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* URLBytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL);

OMBREL_MACOS(10.0) CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

OMBREL_MACOS(10.0) CFRunLoopRef CFRunLoopGetCurrent(void);
OMBREL_MACOS(10.0) void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
OMBREL_MACOS(10.0) void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
OMBREL_MACOS(10.0)
SInt32 CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
OMBREL_MACOS(10.0) void CFRunLoopStop(CFRunLoopRef rl);

// The client of a stream's (and a configuration script's) callbacks.
typedef struct {
    CFIndex version OMBREL_MACOS(10.0);
    void* info;
    void* (*retain)(void* info);
    void (*release)(void* info);
    CFStringRef (*copyDescription)(void* info);
} CFStreamClientContext OMBREL_MACOS(10.0);

}  // extern "C"
