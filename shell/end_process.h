#pragma once

namespace ombrel::shell {

// Ends the process at once with the status: flushes standard output (where the
// console shell's menu blocks go), ends the running child processes
// (platform::end_child_processes), then _exit, so no exit handler or static
// destructor runs under threads that may still be using them.
[[noreturn]] void end_process(int code);

}  // namespace ombrel::shell
