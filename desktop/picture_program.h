#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/child_process.h"

namespace ombrel::desktop {

// What the picture methods that run a program share: the run itself, with a
// time limit, and the texts of their success and failure.

// How long one program run of a picture method may take. These programs answer
// in well under a second; a stuck one would otherwise hold the menu for ever.
inline constexpr std::chrono::milliseconds kSetterProgramTimeLimit{std::chrono::seconds(30)};

// "120 seconds", or milliseconds for a limit that is not whole seconds.
std::string describe_time_limit(std::chrono::milliseconds limit);

// "{tool} did not finish within {limit}"
std::string not_finished_text(const std::string& tool, std::chrono::milliseconds limit);

// "Failed to set wallpaper with {tool}: {detail}"
AppError setter_failure(const std::string& tool, const std::string& detail);

// Logs "Wallpaper set successfully with {tool}" at Info.
void log_setter_success(const std::string& tool);

// The program `name` found on PATH, or an `unavailable` error "{name} not found on PATH".
Result<std::string> find_setter_program(const std::string& name);

// Runs the program (a path, or a name looked up on PATH; never through a shell)
// with the arguments, both output streams captured, and waits for it, at most
// `time_limit`. Gives how it ended; failing to start or to wait gives the
// operating system's text.
Result<platform::ProcessOutcome> run_picture_program(const std::string& program, const std::vector<std::string>& args,
                                                     std::chrono::milliseconds time_limit);

// run_picture_program for the Linux methods, which give every failure as
// setter_failure(tool, ...): the operating system's text when it cannot start,
// not_finished_text(tool, limit), or for any end other than exit status 0 its
// standard error (invalid UTF-8 replaced, trailing white space cut), or the way
// it ended when it wrote nothing there. Gives its standard output.
Result<std::string> run_setter_program(const std::string& tool, const std::string& program,
                                       const std::vector<std::string>& args,
                                       std::chrono::milliseconds time_limit = kSetterProgramTimeLimit);

}  // namespace ombrel::desktop
