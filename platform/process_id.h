#pragma once

#include <cstdint>

namespace ombrel::platform {

// A process number as the system hands it out (a pid, a Windows process id).
using ProcessId = std::int64_t;

ProcessId current_process_id();

// Whether a process with this number runs now. This process counts, and so does
// one the program may not inspect or cannot name: only "no such process" means gone.
bool process_running(ProcessId pid);

}  // namespace ombrel::platform
