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
