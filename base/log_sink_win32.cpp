// Every line goes to the file the program names at start (in the data
// directory), capped in size (the previous file is kept as ….log.1), however
// the program was started: from the Start menu or at login a program of the GUI
// subsystem has no standard error, and a launcher may hand it the NUL device.
// Where it has a standard error (a console, a pipe, a file, or NUL, which drops
// what it gets), the line is written there as well, as the other editions
// write theirs. Each run's lines in the file follow one line naming the
// program's version and the local time the run started.
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/log_sink.h"

namespace ombrel::log {

namespace {

constexpr long long kLogFileLimitBytes = 1024 * 1024;

// No handle at all (-1, or the C runtime's -2 for a stream of a program started
// without one) or a closed one: nothing to write to.
bool has_standard_error() {
    const std::intptr_t handle = ::_get_osfhandle(2);
    return handle != -1 && handle != -2 && handle != 0 &&
           ::GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN;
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

// The line that opens this run's part of the file, so that a reader of lines appended over
// many runs sees when each began and which version wrote it.
std::string g_run_line;

// The local date and time with the offset from UTC, e.g. "2025-03-09 14:03:07 (UTC+08:00)".
std::string local_time_now() {
    FILETIME utc{};
    ::GetSystemTimeAsFileTime(&utc);
    SYSTEMTIME utc_time{};
    SYSTEMTIME local{};
    FILETIME local_file{};
    if (!::FileTimeToSystemTime(&utc, &utc_time) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc_time, &local) ||
        !::SystemTimeToFileTime(&local, &local_file))
        return "(no local time)";
    const auto ticks = [](const FILETIME& time) {
        return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                      time.dwLowDateTime);
    };
    // 100 ns ticks; rounded, since the local time was taken to the millisecond.
    const long long offset_minutes =
        (ticks(local_file) - ticks(utc) + (ticks(local_file) >= ticks(utc) ? 300000000LL : -300000000LL)) / 600000000LL;
    const long long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u (UTC%c%02lld:%02lld)", local.wYear, local.wMonth,
                  local.wDay, local.wHour, local.wMinute, local.wSecond, offset_minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

// The data directory, if start-up has not made it yet.
void create_folder_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    if (slash != std::wstring::npos && slash > 0) ::CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
}

bool open_file() {
    g_file = ::CreateFileW(g_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return g_file != INVALID_HANDLE_VALUE;
}

// Whether `bytes` more keep the file within its limit.
bool fits(std::size_t bytes) {
    LARGE_INTEGER size{};
    return !::GetFileSizeEx(g_file, &size) || size.QuadPart + static_cast<long long>(bytes) <= kLogFileLimitBytes;
}

// Full: the old lines become the one previous generation.
void move_aside() {
    ::CloseHandle(g_file);
    g_file = INVALID_HANDLE_VALUE;
    ::MoveFileExW(g_path.c_str(), (g_path + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
}

void append(std::string_view bytes) {
    DWORD written = 0;
    ::WriteFile(g_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void write_file(std::string_view line) {
    if (g_path.empty()) return;
    if (g_file != INVALID_HANDLE_VALUE && !fits(line.size())) move_aside();
    if (g_file == INVALID_HANDLE_VALUE) {
        // Every file the run opens starts with the run's line, followed in the same file by this one.
        create_folder_of(g_path);
        if (!open_file()) return;
        if (!fits(g_run_line.size() + line.size())) {
            move_aside();
            if (!open_file()) return;
        }
        append(g_run_line);
    }
    append(line);
}

}  // namespace

void set_log_file(std::string_view path, std::string_view program) {
    if (g_file != INVALID_HANDLE_VALUE) ::CloseHandle(g_file);
    g_file = INVALID_HANDLE_VALUE;
    g_path = wide(path);
    g_run_line = "INFO - " + std::string(program) + " started " + local_time_now() + "\n";
}

void write_log_line(std::string_view line) {
    write_file(line);
    if (has_standard_error()) write_standard_error(line);
}

}  // namespace ombrel::log
