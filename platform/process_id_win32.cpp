#include <windows.h>

#include "platform/process_id.h"

namespace ombrel::platform {

ProcessId current_process_id() { return static_cast<ProcessId>(::GetCurrentProcessId()); }

bool process_running(ProcessId pid) {
    if (pid == current_process_id()) return true;
    if (pid <= 0 || pid > static_cast<ProcessId>(MAXDWORD)) return true;
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // the one "no such process"
    // A handle to a process that has ended stays valid while anyone holds one.
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

}  // namespace ombrel::platform
