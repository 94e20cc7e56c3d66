#pragma once

// Objective-C++ only: a window of the manifest as a native window.

#import <AppKit/AppKit.h>

#include "base/result.h"
#include "shell/context.h"

namespace ombrel::shell::cocoa {

// A new window (retained: the caller releases it) with the configured size,
// frame and transparency. It carries no page content; it is put on screen only
// when the configuration marks it visible.
Result<NSWindow*> make_native_window(const WindowConfig& config);

}  // namespace ombrel::shell::cocoa
