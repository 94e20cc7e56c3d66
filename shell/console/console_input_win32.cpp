#include <io.h>
#include <windows.h>

#include <vector>

#include "shell/console/console_input.h"
#include "shell/console/menu_protocol.h"

namespace ombrel::shell::console {

// A blocking read: the thread sleeps in the system until a line, the end of
// the input or the end of the process comes.
void read_menu_lines(int input_fd, const std::function<void(const std::string& line)>& on_line) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    char buffer[4096];
    for (;;) {
        const int got = ::_read(input_fd, buffer, sizeof buffer);
        if (got > 0) {
            splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), lines);
        } else {
            splitter.finish(lines);
        }
        for (const auto& id : lines) on_line(id);
        lines.clear();
        if (got <= 0) break;  // end of input (or no input at all): the program keeps running
    }
    for (;;) ::Sleep(INFINITE);
}

}  // namespace ombrel::shell::console
