#pragma once

#include <optional>

namespace ombrel {

// The command line of the editions that take one: `[--console]`, or `--help`.
struct CommandLine {
    bool console_forced = false;
    // Set when start-up ends here: 0 after the usage text was asked for, 2 after
    // an unknown option (both written, usage included).
    std::optional<int> exit_status;
};

CommandLine read_command_line(int argc, char** argv);

}  // namespace ombrel
