#include "shell/console/console_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "base/log.h"
#include "platform/host_system.h"
#include "shell/console/menu_protocol.h"

namespace ombrel::shell::console {

void read_menu_lines(int input_fd, const std::function<void(const std::string& line)>& on_line) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    pollfd input{input_fd, POLLIN, 0};
    char buffer[4096];
    while (input.fd >= 0) {
        const int ready = ::poll(&input, 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            LOG_ERROR("console shell: poll failed: {}", platform::error_text(errno));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (input.revents == 0) continue;

        const ssize_t got = ::read(input_fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got > 0) {
            splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), lines);
        } else {
            splitter.finish(lines);
            input.fd = -1;  // end of input: the program keeps running
        }
        for (const auto& id : lines) on_line(id);
        lines.clear();
    }
    // Nothing more can arrive: this thread sleeps until a quit signal ends the
    // process, while a refresh worker, if any, goes on.
    for (;;) ::pause();
}

}  // namespace ombrel::shell::console
