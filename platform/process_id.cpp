#include "platform/process_id.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace ombrel::platform {

ProcessId current_process_id() { return ::getpid(); }

bool process_running(ProcessId pid) {
    if (pid == current_process_id()) return true;
    // A number pid_t cannot hold cannot be asked about: it counts as running.
    const auto native = static_cast<pid_t>(pid);
    if (native != pid || native <= 0) return true;
    return ::kill(native, 0) == 0 || errno != ESRCH;
}

}  // namespace ombrel::platform
