// The Apple-only API the macOS edition's Objective-C++ uses, declared in Apple's spelling with
// the availability Apple's SDK gives it, on top of GNUstep's AppKit headers. The Apple gate
// (tests/macos/apple_gate.py) includes it before every .mm file, compiled with GNUSTEP undefined
// and -Werror=unguarded-availability: a call to anything newer than the deployment target
// without an @available check fails the gate. Nothing here is built or run.
//
// Adding an API that GNUstep lacks (the gate then fails with "no known class method", "use of
// undeclared identifier" or the like): look the API up in Apple's documentation, and declare it
// below in Apple's spelling with OMBREL_MACOS(<the version the documentation gives>), a class as a
// category of it (@interface NSFoo (AppleOnly) ... @end), a constant as an APPKIT_EXPORT name, or,
// for a framework of its own, a header in this folder named as Apple's (ServiceManagement/).
#pragma once

#import <AppKit/AppKit.h>

#define OMBREL_MACOS(version) __attribute__((availability(macos, introduced = version)))

// NSStatusItem's button (macOS 10.10), where Apple draws the item's image.
@interface NSStatusItem (AppleOnly)
- (NSStatusBarButton*)button OMBREL_MACOS(10.10);
@end

// -[NSApplication setActivationPolicy:] (macOS 10.6); GNUstep has the policies but not the setter.
@interface NSApplication (AppleOnly)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy OMBREL_MACOS(10.6);
@end

// The bitmap format name of macOS 10.12 (GNUstep has the older spelling).
static const NSBitmapFormat NSBitmapFormatAlphaNonpremultiplied OMBREL_MACOS(10.12) =
    NSAlphaNonpremultipliedBitmapFormat;

// Posted to the workspace's notification center when another Space becomes active (macOS 10.6).
APPKIT_EXPORT NSString* const NSWorkspaceActiveSpaceDidChangeNotification OMBREL_MACOS(10.6);
