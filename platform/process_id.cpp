#include "platform/process_id.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace ombrel::platform {

ProcessId current_process_id() { return ::getpid(); }

}  // namespace ombrel::platform
