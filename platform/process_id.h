#pragma once

#include <cstdint>

namespace ombrel::platform {

// A process number as the system hands it out (a pid, a Windows process id).
using ProcessId = std::int64_t;

ProcessId current_process_id();

}  // namespace ombrel::platform
