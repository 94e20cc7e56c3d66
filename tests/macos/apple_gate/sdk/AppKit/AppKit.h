// Apple's <AppKit/AppKit.h>, only what the macOS edition uses, each with the availability Apple's
// documentation gives (see ../README.md).
#pragma once

#import <Foundation/Foundation.h>

#define APPKIT_EXTERN extern "C"

// Responders and controls.

OMBREL_MACOS(10.0)
@interface NSResponder : NSObject
@end

// What assistive technologies (VoiceOver) read of an element; every view adopts it.
OMBREL_MACOS(10.10)
@protocol NSAccessibility
- (NSString*)accessibilityLabel OMBREL_MACOS(10.10);
- (void)setAccessibilityLabel:(NSString*)accessibilityLabel OMBREL_MACOS(10.10);
@end

// Windows and screens.

typedef NS_OPTIONS(NSUInteger, NSWindowOcclusionState) {
    NSWindowOcclusionStateVisible OMBREL_MACOS(10.9) = 1UL << 1,
} OMBREL_MACOS(10.9);

OMBREL_MACOS(10.0)
@interface NSWindow : NSResponder
- (NSRect)frame OMBREL_MACOS(10.0);
- (NSWindowOcclusionState)occlusionState OMBREL_MACOS(10.9);
@end

OMBREL_MACOS(10.0)
@interface NSScreen : NSObject
+ (NSArray<NSScreen*>*)screens OMBREL_MACOS(10.0);
- (NSRect)frame OMBREL_MACOS(10.0);
- (NSRect)auxiliaryTopLeftArea OMBREL_MACOS(12.0);
- (NSRect)auxiliaryTopRightArea OMBREL_MACOS(12.0);
@end

OMBREL_MACOS(10.0)
@interface NSView : NSResponder <NSAccessibility>
- (NSWindow*)window OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSControl : NSView
- (void)performClick:(id)sender OMBREL_MACOS(10.0);
@end

@class NSImage;

OMBREL_MACOS(10.0)
@interface NSButton : NSControl
- (void)setImage:(NSImage*)image OMBREL_MACOS(10.0);
@end

// The application.

typedef NS_ENUM(NSInteger, NSApplicationActivationPolicy) {
    NSApplicationActivationPolicyAccessory OMBREL_MACOS(10.6) = 1,
} OMBREL_MACOS(10.6);

typedef NS_ENUM(NSUInteger, NSApplicationTerminateReply) {} OMBREL_MACOS(10.0);

@class NSApplication;

OMBREL_MACOS(10.0)
@protocol NSApplicationDelegate <NSObject>
@optional
- (void)applicationWillFinishLaunching:(NSNotification*)notification OMBREL_MACOS(10.10);
- (void)applicationDidFinishLaunching:(NSNotification*)notification OMBREL_MACOS(10.0);
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag OMBREL_MACOS(10.0);
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSApplication : NSResponder
+ (NSApplication*)sharedApplication OMBREL_MACOS(10.0);
- (void)setDelegate:(id<NSApplicationDelegate>)delegate OMBREL_MACOS(10.0);
- (void)run OMBREL_MACOS(10.0);
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy OMBREL_MACOS(10.6);
@end

APPKIT_EXTERN NSApplication* NSApp OMBREL_MACOS(10.0);
APPKIT_EXTERN NSNotificationName const NSApplicationDidChangeScreenParametersNotification OMBREL_MACOS(10.0);

// The workspace.

OMBREL_MACOS(10.0)
@interface NSWorkspace : NSObject
+ (NSWorkspace*)sharedWorkspace OMBREL_MACOS(10.0);
- (NSNotificationCenter*)notificationCenter OMBREL_MACOS(10.0);
- (BOOL)openURL:(NSURL*)url OMBREL_MACOS(10.0);
@end

APPKIT_EXTERN NSNotificationName const NSWorkspaceActiveSpaceDidChangeNotification OMBREL_MACOS(10.6);
APPKIT_EXTERN NSNotificationName const NSWorkspaceDidWakeNotification OMBREL_MACOS(10.0);

// Menus.

OMBREL_MACOS(10.0)
@interface NSMenuItem : NSObject
- (instancetype)initWithTitle:(NSString*)string
                       action:(SEL)selector
                keyEquivalent:(NSString*)charCode OMBREL_MACOS(10.0);
- (void)setTarget:(id)target OMBREL_MACOS(10.0);
- (id)representedObject OMBREL_MACOS(10.0);
- (void)setRepresentedObject:(id)representedObject OMBREL_MACOS(10.0);
- (void)setEnabled:(BOOL)enabled OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSMenu : NSObject
- (instancetype)initWithTitle:(NSString*)title OMBREL_MACOS(10.0);
- (void)setAutoenablesItems:(BOOL)autoenablesItems OMBREL_MACOS(10.0);
- (void)addItem:(NSMenuItem*)newItem OMBREL_MACOS(10.0);
@end

// The status bar.

OMBREL_MACOS(10.10)
@interface NSStatusBarButton : NSButton
@end

@class NSStatusBar;

OMBREL_MACOS(10.0)
@interface NSStatusItem : NSObject
- (NSStatusBar*)statusBar OMBREL_MACOS(10.0);
- (NSStatusBarButton*)button OMBREL_MACOS(10.10);
- (BOOL)isVisible OMBREL_MACOS(10.12);
- (void)setMenu:(NSMenu*)menu OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSStatusBar : NSObject
+ (NSStatusBar*)systemStatusBar OMBREL_MACOS(10.0);
- (NSStatusItem*)statusItemWithLength:(CGFloat)length OMBREL_MACOS(10.0);
- (void)removeStatusItem:(NSStatusItem*)item OMBREL_MACOS(10.0);
@end

APPKIT_EXTERN const CGFloat NSSquareStatusItemLength OMBREL_MACOS(10.0);

// Images.

typedef NSString* NSColorSpaceName OMBREL_MACOS(10.0);
APPKIT_EXTERN NSColorSpaceName const NSDeviceRGBColorSpace OMBREL_MACOS(10.0);

typedef NS_OPTIONS(NSUInteger, NSBitmapFormat) {
    NSBitmapFormatAlphaNonpremultiplied OMBREL_MACOS(10.0) = 1 << 1,
} OMBREL_MACOS(10.0);

OMBREL_MACOS(10.0)
@interface NSImageRep : NSObject
- (void)setSize:(NSSize)size OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSBitmapImageRep : NSImageRep
- (instancetype)initWithBitmapDataPlanes:(unsigned char**)planes
                              pixelsWide:(NSInteger)width
                              pixelsHigh:(NSInteger)height
                           bitsPerSample:(NSInteger)bps
                         samplesPerPixel:(NSInteger)spp
                                hasAlpha:(BOOL)alpha
                                isPlanar:(BOOL)isPlanar
                          colorSpaceName:(NSColorSpaceName)colorSpaceName
                            bitmapFormat:(NSBitmapFormat)bitmapFormat
                             bytesPerRow:(NSInteger)rBytes
                            bitsPerPixel:(NSInteger)pBits OMBREL_MACOS(10.4);
- (unsigned char*)bitmapData OMBREL_MACOS(10.0);
@end

OMBREL_MACOS(10.0)
@interface NSImage : NSObject
- (instancetype)initWithSize:(NSSize)size OMBREL_MACOS(10.0);
- (void)addRepresentation:(NSImageRep*)imageRep OMBREL_MACOS(10.0);
@end

// Appearances: what the gate's own fixtures call (fixtures/), not the product.

typedef NSString* NSAppearanceName OMBREL_MACOS(10.9);
APPKIT_EXTERN NSAppearanceName const NSAppearanceNameAqua OMBREL_MACOS(10.9);
APPKIT_EXTERN NSAppearanceName const NSAppearanceNameDarkAqua OMBREL_MACOS(10.14);

OMBREL_MACOS(10.9)
@interface NSAppearance : NSObject
- (NSAppearanceName)bestMatchFromAppearancesWithNames:(NSArray<NSAppearanceName>*)appearances OMBREL_MACOS(10.14);
@end
