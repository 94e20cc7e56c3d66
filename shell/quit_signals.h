#pragma once

namespace ombrel::shell {

// Makes SIGINT, SIGTERM and SIGHUP end the process at once with status 0, whatever the
// main thread is doing: a menu command or the set-up step may hold it for as
// long as a slow service answers, and the end must not wait for that. Files
// are replaced atomically, so ending mid-command leaves none half-written;
// output that a backend buffers must be flushed as it is written, since the
// handler flushes nothing. No thread is started and nothing wakes up while the
// program is idle. Every backend gets this from App::run; calling it again
// changes nothing.
void install_quit_signals();

}  // namespace ombrel::shell
