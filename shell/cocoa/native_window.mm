#import "shell/cocoa/native_window.h"

#include <cmath>

#include "base/format.h"

namespace ombrel::shell::cocoa {

Result<NSWindow*> make_native_window(const WindowConfig& config) {
    if (!std::isfinite(config.width) || !std::isfinite(config.height) || config.width < 0 || config.height < 0) {
        return make_error(format_message("window {} has an invalid size", config.label));
    }
    const NSWindowStyleMask style = config.decorations ? (NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                          NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable)
                                                       : NSWindowStyleMaskBorderless;
    const NSRect frame = NSMakeRect(0, 0, config.width, config.height);
    NSWindow* window = [[NSWindow alloc] initWithContentRect:frame
                                                   styleMask:style
                                                     backing:NSBackingStoreBuffered
                                                       defer:YES];
    if (window == nil) return make_error(format_message("unable to create window {}", config.label));

    // The shell owns the window; closing it must not free it behind the shell's back.
    [window setReleasedWhenClosed:NO];
    if (config.transparent) {
        [window setOpaque:NO];
        [window setBackgroundColor:[NSColor clearColor]];
    }
    if (config.skip_taskbar) {
        [window setExcludedFromWindowsMenu:YES];
        [window setCollectionBehavior:NSWindowCollectionBehaviorIgnoresCycle];
    }
    if (config.visible) [window orderFrontRegardless];
    return window;
}

}  // namespace ombrel::shell::cocoa
