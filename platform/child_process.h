#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace ombrel::platform {

// Where one output stream of a child goes.
enum class ChildStream { null_device, capture };

struct ProcessOptions {
    // Looked up on PATH when it holds no "/", otherwise used as given. No shell.
    std::string program;
    // The arguments after the program name (argv[1..]).
    std::vector<std::string> args;
    ChildStream stdout_to = ChildStream::null_device;
    ChildStream stderr_to = ChildStream::null_device;
    // When set, a child still running after this long is killed (SIGKILL) and reaped.
    std::optional<std::chrono::milliseconds> time_limit;
};

// How much of each captured stream is kept: its last 64 KiB.
inline constexpr std::size_t kCapturedBytesKept = std::size_t{64} * 1024;

// How a child ended, and what it wrote to the captured streams.
struct ProcessOutcome {
    enum class End { exited, signaled, timed_out };

    End end = End::exited;
    // Exit status for `exited`, signal number for `signaled`, 0 for `timed_out`.
    int code = 0;
    bool core_dumped = false;
    // The last kCapturedBytesKept bytes of each captured stream (all of it when shorter).
    std::string stdout_bytes;
    std::string stderr_bytes;

    // A normal exit with status 0.
    bool success() const { return end == End::exited && code == 0; }
};

// Runs the program to its end with standard input from the null device.
// The child starts with an empty signal mask and default SIGPIPE/SIGINT/SIGTERM
// handling, with no descriptors but 0, 1 and 2, and as the leader of a process
// group of its own, which end_child_processes() (platform/this_process.h)
// kills on the way out of the program and a time limit kills whole. Both captured streams are
// read concurrently, so a child filling one pipe cannot stall on the other;
// each keeps only its last 64 KiB, so a child that prints without end costs no
// more memory than one that prints a little. Failing to start or to wait gives
// the operating system's text, e.g. "No such file or directory".
Result<ProcessOutcome> run_process(const ProcessOptions& options);

// "exit status: 3", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)"
// or "timed out".
std::string describe_outcome(const ProcessOutcome& outcome);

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
