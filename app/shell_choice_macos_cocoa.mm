// The macOS edition's shell: the menu bar. It takes no command-line arguments
// (AppKit reads plain arguments as files to open) and claims nothing.
#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#include "app/shell_choice.h"

#import "shell/cocoa/cocoa_backend.h"

namespace ombrel {

ShellChoice choose_shell(int /*argc*/, char** /*argv*/) {
    return {std::nullopt, std::make_unique<shell::cocoa::CocoaBackend>()};
}

}  // namespace ombrel
