#pragma once

#include <functional>
#include <string>

namespace ombrel::shell::console {

// Reads the input line by line (menu_protocol.h's LineSplitter) and hands each
// line to `on_line` as it arrives. The end of input does not end the program:
// the calling thread then sleeps until something else ends the process, while
// a refresh worker, if any, goes on. An idle wait never wakes up.
[[noreturn]] void read_menu_lines(int input_fd, const std::function<void(const std::string& line)>& on_line);

}  // namespace ombrel::shell::console
