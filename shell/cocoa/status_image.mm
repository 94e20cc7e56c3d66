#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/status_image.h"

#include <cstdint>
#include <cstring>

#include "base/format.h"

namespace ombrel::shell::cocoa {
namespace {

#ifdef GNUSTEP
const NSBitmapFormat kStraightAlpha = NSAlphaNonpremultipliedBitmapFormat;
#else
const NSBitmapFormat kStraightAlpha = NSBitmapFormatAlphaNonpremultiplied;
#endif

// A retained representation holding its own copy of the pixels, drawn at `points`.
NSBitmapImageRep* make_representation(int width, int height, const std::uint8_t* rgba, NSSize points) {
    // With no planes given, the representation owns its buffer, so the picture
    // does not depend on the caller's bytes staying alive.
    NSBitmapImageRep* rep = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:NULL
                                                                    pixelsWide:width
                                                                    pixelsHigh:height
                                                                 bitsPerSample:8
                                                               samplesPerPixel:4
                                                                      hasAlpha:YES
                                                                      isPlanar:NO
                                                                colorSpaceName:NSDeviceRGBColorSpace
                                                                  bitmapFormat:kStraightAlpha
                                                                   bytesPerRow:width * 4
                                                                  bitsPerPixel:32];
    if (rep == nil || [rep bitmapData] == NULL) {
        [rep release];
        return nil;
    }
    std::memcpy([rep bitmapData], rgba, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    [rep setSize:points];
    return rep;
}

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

    const NSSize size = NSMakeSize(kStatusImagePoints, kStatusImagePoints);
    NSBitmapImageRep* rep = make_representation(icon.width, icon.height, icon.rgba.data(), size);
    if (rep == nil) return make_error("unable to create the tray icon image");
    NSImage* image = [[NSImage alloc] initWithSize:size];
    if (image == nil) {
        [rep release];
        return make_error("unable to create the tray icon image");
    }
    [image addRepresentation:rep];
    [rep release];  // the image holds it now
    // A Retina menu bar draws the 18 points with 36 pixels: the drawing at twice the size keeps the
    // picture sharp there, and the picture above stays the one of ordinary screens.
    if (const IconImage* sharp = double_density_drawing(icon)) {
        NSBitmapImageRep* retina = make_representation(sharp->width, sharp->height, sharp->rgba.data(), size);
        if (retina != nil) {
            [image addRepresentation:retina];
            [retina release];
        }
    }
    return [image autorelease];
}

}  // namespace ombrel::shell::cocoa
