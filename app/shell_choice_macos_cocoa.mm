// The macOS edition's shell: the menu bar. It takes no command-line arguments
// (AppKit reads plain arguments as files to open). One copy per user: a second
// launch asks the running copy to show its menu, says so and ends.
#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#include "app/manifest.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "state/single_instance.h"

#import "shell/cocoa/cocoa_backend.h"

namespace ombrel {

namespace {

// The distributed notification by which a second launch asks the running copy for its menu.
std::string menu_request_name() { return std::string(manifest::IDENTIFIER) + ".show-menu"; }

}  // namespace

ShellChoice choose_shell(int /*argc*/, char** /*argv*/, const DataDirectory& data_directory) {
    if (claim_single_instance(data_directory) == InstanceClaim::already_running) {
        // Opening the app again, as from Finder: the running copy shows where it is.
        shell::cocoa::ask_running_copy_to_show_menu(menu_request_name());
        LOG_INFO("{} is already running", manifest::PRODUCT_NAME);
        return {0, nullptr};
    }
    auto backend = std::make_unique<shell::cocoa::CocoaBackend>(std::string(manifest::PRODUCT_NAME));
    backend->show_menu_on_request(menu_request_name());
    return {std::nullopt, std::move(backend)};
}

}  // namespace ombrel
