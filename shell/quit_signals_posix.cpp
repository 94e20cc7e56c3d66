#include "shell/quit_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/log.h"
#include "platform/host_system.h"
#include "platform/this_process.h"

namespace ombrel::shell {

namespace {

// Only async-signal-safe calls here: _exit skips exit handlers, static
// destructors and stdio buffers, which other threads may be using.
extern "C" void end_on_quit_signal(int) {
    platform::end_child_processes();  // a setter still running must not outlive the program
    ::_exit(0);
}

}  // namespace

void install_quit_signals() {
    struct sigaction action {};
    action.sa_handler = end_on_quit_signal;
    sigfillset(&action.sa_mask);
    // A hangup (the terminal closed, the session ended) is a request to end too.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0)
            LOG_WARN("cannot handle signal {}: {}", signal, platform::error_text(errno));
    }
}

}  // namespace ombrel::shell
