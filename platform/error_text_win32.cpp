#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/error_text.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"

namespace ombrel::platform {

std::string error_text(int errnum) {
    char buffer[256] = {};
    if (::strerror_s(buffer, sizeof buffer, errnum) != 0 || buffer[0] == '\0')
        return "Unknown error " + std::to_string(errnum);
    return buffer;
}

AppError os_error(int errnum) { return make_error(error_text(errnum)); }

std::string windows_error_text(unsigned long code) {
    wchar_t* text = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // WinHTTP's own codes (12001-12192) are described by its module, not the system's table.
    HMODULE source = nullptr;
    if (code >= 12000 && code < 13000) {
        source = ::GetModuleHandleW(L"winhttp.dll");
        if (source != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    const DWORD length = ::FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (length > 0 && text != nullptr) {
        out = from_wide(std::wstring_view(text, length));
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    }
    if (text != nullptr) ::LocalFree(text);
    if (out.empty()) {
        char number[64];
        std::snprintf(number, sizeof number, "Windows error %lu (0x%08lX)", code, code);
        out = number;
    }
    return out;
}

AppError windows_error(unsigned long code) { return make_error(windows_error_text(code)); }

AppError last_windows_error() { return windows_error(::GetLastError()); }

}  // namespace ombrel::platform
