#include "shell/console/console_backend.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include "base/log.h"
#include "platform/error_text.h"
#include "shell/console/menu_protocol.h"

namespace ombrel::shell {

namespace console {

namespace {

constexpr int kTrayId = 1;

// Write end of the self-pipe; the signal handler may only touch async-signal-safe state.
volatile std::sig_atomic_t g_signal_write_fd = -1;

extern "C" void on_stop_signal(int) {
    const int saved = errno;
    const char byte = 's';
    if (g_signal_write_fd >= 0) (void)::write(g_signal_write_fd, &byte, 1);
    errno = saved;
}

// Returns the read end, or -1 (signals then keep their default action).
int install_stop_signals() {
    int fds[2];
    if (::pipe(fds) != 0) {
        LOG_WARN("console shell: no signal pipe: {}", platform::error_text(errno));
        return -1;
    }
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    g_signal_write_fd = fds[1];
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // other blocking calls on the main thread carry on
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return fds[0];
}

}  // namespace

ConsoleBackend::ConsoleBackend(std::FILE* menu_out, int input_fd) : menu_out_(menu_out), input_fd_(input_fd) {}

Status ConsoleBackend::create_window(const WindowConfig& window, const Context& context) {
    RecordedWindow recorded;
    recorded.label = window.label;
    recorded.width = window.width;
    recorded.height = window.height;
    recorded.visible = window.visible;
    recorded.transparent = window.transparent;
    recorded.decorations = window.decorations;
    recorded.skip_taskbar = window.skip_taskbar;
    // A page missing from the application's content shows nothing; that is not an error.
    recorded.page_found = std::any_of(context.pages.begin(), context.pages.end(),
                                      [&](const PageAsset& page) { return page.path == window.url; });
    windows_.push_back(std::move(recorded));
    return {};
}

Result<int> ConsoleBackend::create_tray(const Icon& image, const MenuModel& menu) {
    if (tray_image_) return make_error("a tray icon already exists");
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return make_error(format_message("invalid tray icon: {}x{} pixels in {} bytes", image.width, image.height,
                                         image.rgba.size()));
    }
    tray_image_.emplace(image.rgba.begin(), image.rgba.end());
    print_menu(menu);
    return kTrayId;
}

Status ConsoleBackend::set_tray_menu(int tray_id, const MenuModel& menu) {
    if (!tray_image_ || tray_id != kTrayId) return make_error(format_message("no tray icon with id {}", tray_id));
    print_menu(menu);
    return {};
}

void ConsoleBackend::print_menu(const MenuModel& menu) {
    const auto block = format_menu_block(menu);
    std::fwrite(block.data(), 1, block.size(), menu_out_);
    std::fflush(menu_out_);
    std::clearerr(menu_out_);  // a reader that went away must not silence later blocks
}

void ConsoleBackend::run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_menu_event) {
    // Signals that arrive during the set-up step wait in the pipe until the loop starts.
    const int signal_fd = install_stop_signals();
    on_ready();

    LineSplitter splitter;
    std::vector<std::string> lines;
    pollfd fds[2] = {{signal_fd, POLLIN, 0}, {input_fd_, POLLIN, 0}};
    char buffer[4096];
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            LOG_ERROR("console shell: poll failed: {}", platform::error_text(errno));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (fds[0].revents != 0) exit(0);
        if (fds[1].revents == 0) continue;

        const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got > 0) {
            splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), lines);
        } else {
            splitter.finish(lines);
            fds[1].fd = -1;  // end of input: keep running, waiting for signals only
        }
        for (const auto& id : lines) on_menu_event(id);
        lines.clear();
    }
}

void ConsoleBackend::exit(int code) {
    std::fflush(menu_out_);
    std::fflush(stdout);
    ::_exit(code);
}

}  // namespace console
}  // namespace ombrel::shell
