#pragma once

#include <string_view>

namespace ombrel::log {

// Where the log's lines go, one file per platform chosen by CMake: standard
// error on POSIX; on Windows always a file in the data directory, and standard
// error as well when the process has one. Called with one whole line at a time, under the
// log's lock; a failed write is dropped.
void write_log_line(std::string_view line);

// The file (UTF-8 path) for the lines on Windows, handed over at start before
// the first line; its folder is created when missing. The run's lines there
// start with one naming `program` (name and version) and the local date and
// time of this call; standard error never gets that line. Only the Windows sink uses it: on POSIX the lines go to
// standard error whatever it is.
void set_log_file(std::string_view path, std::string_view program);

}  // namespace ombrel::log
