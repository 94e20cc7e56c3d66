// The macOS edition built where there is no menu bar (the process tests run it
// on Linux): the console shell. Like the menu-bar build it reads no arguments,
// and it keeps to one copy per data directory the same way.
#include "app/manifest.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "shell/console/console_backend.h"
#include "state/single_instance.h"

namespace ombrel {

ShellChoice choose_shell(int /*argc*/, char** /*argv*/, const DataDirectory& data_directory) {
    if (claim_single_instance(data_directory) == InstanceClaim::already_running) {
        LOG_INFO("{} is already running", manifest::PRODUCT_NAME);
        return {0, nullptr};
    }
    return {std::nullopt, std::make_unique<shell::console::ConsoleBackend>()};
}

}  // namespace ombrel
