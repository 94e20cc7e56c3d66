#pragma once

namespace ombrel::platform {

// Kills (SIGKILL) the process group of every child run_process started and has
// not reaped yet, grandchildren in those groups included, and refuses every
// later start. For the way out of the program: a quit-signal handler, or the
// last step before _exit. Async-signal-safe: it allocates nothing and takes no
// lock; it waits at most about a second for a start another thread is in the
// middle of, so that child is ended too. Launchers started detached are left
// alone. (The Windows edition starts no helper programs: there it does nothing.)
void end_child_processes();

}  // namespace ombrel::platform
