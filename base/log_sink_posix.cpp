#include <unistd.h>

#include <cerrno>

#include "base/log_sink.h"

namespace ombrel::log {

void set_log_file(std::string_view, std::string_view) {}

// A closed or broken standard error drops the line.
void write_log_line(std::string_view line) {
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace ombrel::log
