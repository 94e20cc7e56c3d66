#include "app/shell_choice.h"

namespace ombrel {

// The macOS edition takes no command-line arguments and claims nothing.
std::optional<int> prepare_shell(int /*argc*/, char** /*argv*/) { return std::nullopt; }

}  // namespace ombrel
