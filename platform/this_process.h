#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "base/result.h"

// The running program's own process: its id and executable, its standard streams,
// signals and threads, the end of the children it started, the memory it holds unused.
namespace ombrel::platform {

// A process number as the system hands it out (a pid, a Windows process id).
using ProcessId = std::int64_t;

ProcessId current_process_id();

// Absolute path of the running executable with symbolic links resolved.
Result<std::string> executable_path();

// Connects standard input, output and error to the null device when the process
// was started with any of them closed, so no later file takes their numbers.
void reopen_closed_std_streams();

// A reader that has gone away must not kill the process: writes fail with EPIPE instead.
void ignore_sigpipe();

// Kills (SIGKILL) the process group of every child run_process started and has
// not reaped yet, grandchildren in those groups included, and refuses every
// later start. For the way out of the program: a quit-signal handler, or the
// last step before _exit. Async-signal-safe: it allocates nothing and takes no
// lock; it waits at most about a second for a start another thread is in the
// middle of, so that child is ended too. Launchers started detached are left
// alone. (The Windows edition starts no helper programs: there it does nothing.)
void end_child_processes();

// Hands memory the allocator holds but no longer uses back to the system. After
// a large block has been freed, glibc's malloc may keep its pages resident (its
// trim threshold grows with the largest block freed); elsewhere this does nothing.
void release_free_memory();

// Keeps SIGINT, SIGTERM and SIGHUP off the calling thread while it lives (POSIX; nothing on
// Windows), and lets through again those it held off.
class QuitSignalsHeldOff {
public:
    QuitSignalsHeldOff();
    ~QuitSignalsHeldOff();
    QuitSignalsHeldOff(const QuitSignalsHeldOff&) = delete;
    QuitSignalsHeldOff& operator=(const QuitSignalsHeldOff&) = delete;

private:
    unsigned held_ = 0;  // one bit per signal this object blocked
};

// Every thread of the program starts here: it inherits the quit signals held off, so they
// reach the main thread only, never a thread that is starting or ending (where a sanitizer's
// bookkeeping, for one, has no stack for it yet or any more).
template <class Body>
std::thread start_thread(Body&& body) {
    const QuitSignalsHeldOff held;
    return std::thread(std::forward<Body>(body));
}

}  // namespace ombrel::platform
