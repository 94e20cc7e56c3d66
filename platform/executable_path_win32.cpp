#include <windows.h>

#include <vector>

#include "platform/executable_path.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"

namespace ombrel::platform {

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

}  // namespace ombrel::platform
