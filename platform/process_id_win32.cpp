#include <windows.h>

#include "platform/process_id.h"

namespace ombrel::platform {

ProcessId current_process_id() { return static_cast<ProcessId>(::GetCurrentProcessId()); }

}  // namespace ombrel::platform
