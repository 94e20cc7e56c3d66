#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/status_image.h"

#include <cstring>

#include "base/format.h"

namespace ombrel::shell::cocoa {
namespace {

#ifdef GNUSTEP
const NSBitmapFormat kStraightAlpha = NSAlphaNonpremultipliedBitmapFormat;
#else
const NSBitmapFormat kStraightAlpha = NSBitmapFormatAlphaNonpremultiplied;
#endif

}  // namespace

Result<NSImage*> make_status_image(const Icon& icon) {
    if (icon.width <= 0 || icon.height <= 0 || icon.width > 4096 || icon.height > 4096) {
        return make_error(format_message("tray icon has an invalid size {}x{}", icon.width, icon.height));
    }
    const std::size_t expected = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
    if (icon.rgba.size() != expected) {
        return make_error(format_message("tray icon of {}x{} pixels needs {} RGBA bytes, got {}", icon.width,
                                         icon.height, expected, icon.rgba.size()));
    }

    // With no planes given, the representation owns its buffer, so the picture
    // does not depend on the caller's bytes staying alive.
    NSBitmapImageRep* rep = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:NULL
                                                                    pixelsWide:icon.width
                                                                    pixelsHigh:icon.height
                                                                 bitsPerSample:8
                                                               samplesPerPixel:4
                                                                      hasAlpha:YES
                                                                      isPlanar:NO
                                                                colorSpaceName:NSDeviceRGBColorSpace
                                                                  bitmapFormat:kStraightAlpha
                                                                   bytesPerRow:icon.width * 4
                                                                  bitsPerPixel:32];
    if (rep == nil || [rep bitmapData] == NULL) {
        [rep release];
        return make_error("unable to create the tray icon image");
    }
    std::memcpy([rep bitmapData], icon.rgba.data(), expected);

    const NSSize size = NSMakeSize(kStatusImagePoints, kStatusImagePoints);
    [rep setSize:size];
    NSImage* image = [[NSImage alloc] initWithSize:size];
    if (image == nil) {
        [rep release];
        return make_error("unable to create the tray icon image");
    }
    [image addRepresentation:rep];
    [rep release];  // the image holds it now
    return [image autorelease];
}

}  // namespace ombrel::shell::cocoa
