#include <windows.h>

#include <vector>

#include "platform/this_process.h"
#include "platform/windows_text.h"

namespace ombrel::platform {

ProcessId current_process_id() { return static_cast<ProcessId>(::GetCurrentProcessId()); }

Result<std::string> executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return last_windows_error();
        // A full buffer means the path was cut short: try again with more room.
        if (length < buffer.size()) return from_wide(std::wstring_view(buffer.data(), length));
        if (buffer.size() >= 32768) return make_error("executable path too long");
        buffer.resize(buffer.size() * 2);
    }
}

// Windows hands a program without a console no standard handles at all, and
// the C runtime then writes to nothing without failing; no pipe signal exists.
void reopen_closed_std_streams() {}

void ignore_sigpipe() {}

// The Windows edition starts no helper programs: there is nothing to end.
void end_child_processes() {}

// Only glibc's allocator is trimmed by hand.
void release_free_memory() {}

// Windows has no signals to hold off: Ctrl+C and the end of the session come as messages.
QuitSignalsHeldOff::QuitSignalsHeldOff() = default;
QuitSignalsHeldOff::~QuitSignalsHeldOff() = default;

}  // namespace ombrel::platform
