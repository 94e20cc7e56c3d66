#include "shell/console/console_backend.h"

#include "base/format.h"
#include "shell/console/console_input.h"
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

void ConsoleBackend::print_menu(const MenuModel& menu) { print(format_menu_block(menu)); }

void ConsoleBackend::show_notice(const Notice& notice) { print(format_notice_line(notice)); }

void ConsoleBackend::print(const std::string& block) {
    const std::lock_guard<std::mutex> lock(print_mutex_);
    std::fwrite(block.data(), 1, block.size(), menu_out_);
    std::fflush(menu_out_);
    std::clearerr(menu_out_);  // a reader that went away must not silence later blocks
}

void ConsoleBackend::run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) {
    on_ready();
    read_menu_lines(input_fd_, on_click);
}

void ConsoleBackend::exit(int code) {
    std::fflush(menu_out_);
    end_process(code);
}

}  // namespace console
}  // namespace ombrel::shell
