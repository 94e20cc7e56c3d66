#pragma once

#include <memory>
#include <optional>

#include "shell/backend.h"
#include "state/data_directory.h"

namespace ombrel {

// What an edition's shell choice decided: start-up ends here with `exit_status`,
// or the program runs `backend`.
struct ShellChoice {
    std::optional<int> exit_status;
    std::unique_ptr<shell::Backend> backend;
};

// Runs right after the logger is installed, before anything else of start-up:
// reads the command line, claims what this edition needs to claim (the Linux
// edition's single-instance bus name) and picks the shell. One file per edition
// (app/shell_choice_<edition>.*).
ShellChoice choose_shell(int argc, char** argv, const DataDirectory& data_directory);

}  // namespace ombrel
