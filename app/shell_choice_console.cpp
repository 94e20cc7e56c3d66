#include "app/shell_choice.h"
#include "shell/console/console_backend.h"

namespace ombrel {

std::unique_ptr<shell::Backend> make_shell_backend() { return std::make_unique<shell::console::ConsoleBackend>(); }

}  // namespace ombrel
