#pragma once

// Objective-C++ only: the picture of a tray icon.

#import <AppKit/AppKit.h>

#include "base/result.h"
#include "shell/icon.h"

namespace ombrel::shell::cocoa {

// Side of the tray picture in points: menu-bar size, whatever the pixel size.
inline constexpr CGFloat kStatusImagePoints = 18.0;

// An autoreleased image holding a copy of the RGBA pixels (straight alpha, rows
// top first), drawn at menu-bar size. Fails when the pixel count and the byte
// count disagree.
Result<NSImage*> make_status_image(const Icon& icon);

}  // namespace ombrel::shell::cocoa
