#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"

namespace ombrel::desktop {

// How long one program run of a picture method may take. These programs answer
// in well under a second; a stuck one would otherwise hold the menu for ever.
inline constexpr std::chrono::milliseconds kSetterProgramTimeLimit{std::chrono::seconds(30)};

// "120 seconds", or milliseconds for a limit that is not whole seconds.
std::string describe_time_limit(std::chrono::milliseconds limit);

// "Failed to set wallpaper with {tool}: {detail}"
AppError setter_failure(const std::string& tool, const std::string& detail);

// Logs "Wallpaper set successfully with {tool}" at Info.
void log_setter_success(const std::string& tool);

// The program `name` found on PATH, or an `unavailable` error "{name} not found on PATH".
Result<std::string> find_setter_program(const std::string& name);

// Runs the program (a path from find_setter_program, never through a shell) with
// the arguments and waits for it, at most `time_limit`. Gives its standard
// output. Failures are setter_failure(tool, ...): the operating system's text
// when it cannot start, "{tool} did not finish within {limit}", or for any end
// other than exit status 0 its standard error (invalid UTF-8 replaced, trailing
// white space cut), or the way it ended when it wrote nothing there.
Result<std::string> run_setter_program(const std::string& tool, const std::string& program,
                                       const std::vector<std::string>& args,
                                       std::chrono::milliseconds time_limit = kSetterProgramTimeLimit);

}  // namespace ombrel::desktop
