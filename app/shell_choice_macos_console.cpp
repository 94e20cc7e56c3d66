// The macOS edition built where there is no menu bar (the process tests run it
// on Linux): the console shell. Like the menu-bar build it reads no arguments.
#include "app/shell_choice.h"

#include "shell/console/console_backend.h"

namespace ombrel {

ShellChoice choose_shell(int /*argc*/, char** /*argv*/) {
    return {std::nullopt, std::make_unique<shell::console::ConsoleBackend>()};
}

}  // namespace ombrel
