#include "shell/console/console_backend.h"

#include <poll.h>

#include <cerrno>
#include <thread>

#include "base/log.h"
#include "platform/error_text.h"
#include "shell/console/menu_protocol.h"
#include "shell/end_process.h"

namespace ombrel::shell {

namespace console {

ConsoleBackend::ConsoleBackend(std::FILE* menu_out, int input_fd) : menu_out_(menu_out), input_fd_(input_fd) {}

Status ConsoleBackend::create_tray(const Icon& image, const MenuModel& menu) {
    if (tray_image_) return make_error("a tray icon already exists");
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return make_error(format_message("invalid tray icon: {}x{} pixels in {} bytes", image.width, image.height,
                                         image.rgba.size()));
    }
    tray_image_.emplace(image.rgba.begin(), image.rgba.end());
    print_menu(menu);
    return {};
}

Status ConsoleBackend::set_menu(const MenuModel& menu) {
    if (!tray_image_) return make_error("no tray icon");
    print_menu(menu);
    return {};
}

void ConsoleBackend::print_menu(const MenuModel& menu) {
    const auto block = format_menu_block(menu);
    const std::lock_guard<std::mutex> lock(print_mutex_);
    std::fwrite(block.data(), 1, block.size(), menu_out_);
    std::fflush(menu_out_);
    std::clearerr(menu_out_);  // a reader that went away must not silence later blocks
}

void ConsoleBackend::run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) {
    on_ready();

    LineSplitter splitter;
    std::vector<std::string> lines;
    pollfd input{input_fd_, POLLIN, 0};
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

        const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got > 0) {
            splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), lines);
        } else {
            splitter.finish(lines);
            input.fd = -1;  // end of input: the program keeps running
        }
        for (const auto& id : lines) on_click(id);
        lines.clear();
    }
    // Nothing more can arrive: this thread sleeps until a quit signal ends the
    // process, while a refresh worker, if any, goes on.
    for (;;) ::pause();
}

void ConsoleBackend::exit(int code) {
    std::fflush(menu_out_);
    end_process(code);
}

}  // namespace console
}  // namespace ombrel::shell
