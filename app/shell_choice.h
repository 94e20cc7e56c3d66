#pragma once

#include <memory>
#include <optional>

#include "shell/backend.h"

namespace ombrel {

// Runs right after the logger is installed, before anything else of start-up:
// reads the command line and claims what this edition needs to claim (the Linux
// edition's single-instance bus name). Returns the exit status when start-up
// must end here. The macOS edition reads no arguments and always goes on.
std::optional<int> prepare_shell(int argc, char** argv);

// The desktop shell's backend of this build: Cocoa on macOS, the console
// elsewhere for the macOS edition; the tray or the console for the Linux edition,
// as prepare_shell decided.
std::unique_ptr<shell::Backend> make_shell_backend();

}  // namespace ombrel
