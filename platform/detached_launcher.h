#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/child_process.h"

namespace ombrel::platform {

// How many launchers start_detached may have running at once, each watched by a
// thread of its own until it ends; a start beyond this fails with EAGAIN.
inline constexpr std::size_t kMaxWatchedLaunchers = 16;

// Called once with the outcome of a launcher that was still running when
// start_detached stopped waiting, from the thread that waited for it.
using LateEnd = std::function<void(const ProcessOutcome& outcome)>;

// Starts a program that hands something on and may stay (a URL launcher that
// runs the browser in the foreground): every standard stream on the null
// device, no other descriptors, default signals, a process group of its own
// that end_child_processes() leaves alone. Waits at most `verdict_time` for it
// to end: an end by then gives its outcome (captured streams empty). One still
// running gives nullopt and is left to run; `on_late_end` gets its outcome when
// it ends. Failing to start gives the operating system's text.
Result<std::optional<ProcessOutcome>> start_detached(const std::string& program, const std::vector<std::string>& args,
                                                     std::chrono::milliseconds verdict_time, LateEnd on_late_end);

}  // namespace ombrel::platform
