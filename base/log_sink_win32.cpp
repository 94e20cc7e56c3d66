// A program of the GUI subsystem started from the Start menu or at login has no
// standard error: its lines go instead to the file the program names at start
// (in the data directory), capped in size (the previous file is kept as
// ….log.1). Started from a terminal or by a test, with a standard error, it
// writes there like the other editions.
#include <io.h>
#include <windows.h>

#include <string>

#include "base/log_sink.h"

namespace ombrel::log {

namespace {

constexpr long long kLogFileLimitBytes = 1024 * 1024;

bool has_standard_error() {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(2));
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void write_standard_error(std::string_view line) {
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const int written = ::_write(2, data, static_cast<unsigned>(left));
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The log file's path; empty until the program names one.
std::wstring g_path;

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

// Opened for appending once; reopened after the file was moved aside.
HANDLE g_file = INVALID_HANDLE_VALUE;

// The data directory, if start-up has not made it yet; once, before the first line.
void create_folder_of(const std::wstring& path) {
    static bool created = false;
    if (created) return;
    created = true;
    const std::size_t slash = path.find_last_of(L"/\\");
    if (slash != std::wstring::npos && slash > 0) ::CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
}

void write_file(std::string_view line) {
    const std::wstring& path = g_path;
    if (path.empty()) return;
    create_folder_of(path);
    if (g_file == INVALID_HANDLE_VALUE) {
        g_file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (g_file == INVALID_HANDLE_VALUE) return;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(g_file, &size) && size.QuadPart + static_cast<long long>(line.size()) > kLogFileLimitBytes) {
        // Full: the old lines become the one previous generation and a new file starts.
        ::CloseHandle(g_file);
        g_file = INVALID_HANDLE_VALUE;
        ::MoveFileExW(path.c_str(), (path + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
        write_file(line);
        return;
    }
    DWORD written = 0;
    ::WriteFile(g_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

void set_log_file(std::string_view path) { g_path = wide(path); }

void write_log_line(std::string_view line) {
    if (has_standard_error())
        write_standard_error(line);
    else
        write_file(line);
}

}  // namespace ombrel::log
