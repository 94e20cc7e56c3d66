#pragma once

#include <string_view>

namespace ombrel::log {

// Where the log's lines go, one file per platform chosen by CMake: standard
// error on POSIX; on Windows standard error when the process has one, else a
// file in the data directory. Called with one whole line at a time, under the
// log's lock; a failed write is dropped.
void write_log_line(std::string_view line);

}  // namespace ombrel::log
