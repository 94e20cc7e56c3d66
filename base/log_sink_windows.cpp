// A program of the GUI subsystem started from the Start menu or at login has no
// standard error: its lines go to a file in the data directory instead,
// %USERPROFILE%\.ombrel-wallpaper-client\ombrel-wallpaper-client.log, capped in
// size (the previous file is kept as ….log.1). Started from a terminal or by a
// test, with a standard error, it writes there like the other editions.
#include <io.h>
#include <windows.h>
// windows.h first: the shell headers need its types.
#include <knownfolders.h>
#include <shlobj.h>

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

// The log file's path; empty when the profile folder is unknown.
const std::wstring& log_file_path() {
    static const std::wstring path = [] {
        wchar_t* profile = nullptr;
        std::wstring folder;
        if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, &profile)))
            folder = std::wstring(profile) + L"\\.ombrel-wallpaper-client";
        ::CoTaskMemFree(profile);
        if (folder.empty()) return std::wstring();
        ::CreateDirectoryW(folder.c_str(), nullptr);  // the data directory, if start-up has not made it yet
        return folder + L"\\ombrel-wallpaper-client.log";
    }();
    return path;
}

// Opened for appending once; reopened after the file was moved aside.
HANDLE g_file = INVALID_HANDLE_VALUE;

void write_file(std::string_view line) {
    const std::wstring& path = log_file_path();
    if (path.empty()) return;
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

void write_log_line(std::string_view line) {
    if (has_standard_error())
        write_standard_error(line);
    else
        write_file(line);
}

}  // namespace ombrel::log
