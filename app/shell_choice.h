#pragma once

#include <memory>

#include "shell/backend.h"

namespace ombrel {

// The desktop shell's backend of this build: Cocoa on macOS, the console elsewhere.
std::unique_ptr<shell::Backend> make_shell_backend();

}  // namespace ombrel
