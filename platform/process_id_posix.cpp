#include "platform/process_id.h"

#include <unistd.h>

namespace ombrel::platform {

ProcessId current_process_id() { return ::getpid(); }

}  // namespace ombrel::platform
