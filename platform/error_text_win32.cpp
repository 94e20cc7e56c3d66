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

namespace {

// Whether a message still holds one of FormatMessage's numbered inserts (%1 … %99):
// with no arguments to fill them they would reach the reader as placeholders.
bool has_inserts(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') return true;
    return false;
}

// The system's sentence for `code`, without the line break and full stop Windows ends
// it with (it is quoted inside the program's own lines); empty when there is none.
std::string system_message(unsigned long code) {
    wchar_t* text = nullptr;
    // Never expand inserts: the system's texts expect arguments no caller here has.
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // WinHTTP's own codes (12001-12192) are described by its module, not the system's table.
    HMODULE source = nullptr;
    if (code >= 12000 && code < 13000) {
        source = ::GetModuleHandleW(L"winhttp.dll");
        if (source != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    const DWORD length = ::FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (length > 0 && text != nullptr) out = from_wide(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (has_inserts(out)) out.clear();
    return out;
}

}  // namespace

std::string windows_error_text(unsigned long code) {
    // HRESULTs and NTSTATUS values read in hexadecimal, as their tables list them.
    char number[32];
    if (code >= 0x80000000UL)
        std::snprintf(number, sizeof number, "error 0x%08lX", code);
    else
        std::snprintf(number, sizeof number, "error %lu", code);
    const std::string message = system_message(code);
    return message.empty() ? std::string(number) : std::string(number) + ": " + message;
}

AppError windows_error(unsigned long code) { return make_error(windows_error_text(code)); }

AppError last_windows_error() { return windows_error(::GetLastError()); }

bool is_refusal(unsigned long code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_ACCESS_DISABLED_BY_POLICY:
        case static_cast<unsigned long>(E_ACCESSDENIED):
        case static_cast<unsigned long>(HRESULT_FROM_WIN32(ERROR_ACCESS_DISABLED_BY_POLICY)):
        case static_cast<unsigned long>(HRESULT_FROM_WIN32(ERROR_PRIVILEGE_NOT_HELD)): return true;
        default: return false;
    }
}

}  // namespace ombrel::platform
