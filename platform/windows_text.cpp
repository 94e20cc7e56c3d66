#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/windows_text.h"

namespace ombrel::platform {

std::wstring to_wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), needed);
    return out;
}

std::string from_wide(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), needed, nullptr, nullptr);
    return out;
}

std::wstring to_native_path(std::string_view utf8_path) {
    std::wstring path = to_wide(utf8_path);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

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

AppError windows_error(unsigned long code) {
    const bool no_space = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
    return AppError(windows_error_text(code), no_space ? ErrorKind::no_space : ErrorKind::failed);
}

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
