#include "shell/sni/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/log.h"
#include "platform/error_text.h"

namespace ombrel::shell::sni {

namespace {

// Write end of the self-pipe; the handler may only touch async-signal-safe state.
volatile std::sig_atomic_t g_signal_write_fd = -1;

extern "C" void on_tray_stop_signal(int) {
    const int saved = errno;
    const char byte = 's';
    if (g_signal_write_fd >= 0) (void)::write(g_signal_write_fd, &byte, 1);
    errno = saved;
}

}  // namespace

int install_stop_signals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        LOG_WARN("tray shell: no signal pipe: {}", platform::error_text(errno));
        return -1;
    }
    g_signal_write_fd = fds[1];
    struct sigaction action {};
    action.sa_handler = on_tray_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // other blocking calls on the main thread carry on
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return fds[0];
}

}  // namespace ombrel::shell::sni
