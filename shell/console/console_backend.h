#pragma once

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend.h"

namespace ombrel::shell::console {

// A window as the console backend keeps it: recorded, never drawn.
struct RecordedWindow {
    std::string label;
    double width = 0;
    double height = 0;
    bool visible = false;
    bool transparent = false;
    bool decorations = false;
    bool skip_taskbar = false;
    bool page_found = false;  // whether its page exists in the context's page table
};

// Desktop shell for systems without a native menu bar: the tray menu is printed
// to standard output and menu events are read from standard input, one id a line.
class ConsoleBackend final : public Backend {
public:
    explicit ConsoleBackend(std::FILE* menu_out = stdout, int input_fd = STDIN_FILENO);

    Status create_window(const WindowConfig& window, const Context& context) override;
    Result<int> create_tray(const Icon& image, const MenuModel& menu) override;
    Status set_tray_menu(int tray_id, const MenuModel& menu) override;
    void set_accessory_activation_policy() override {}  // no Dock to leave

    // Single-threaded loop: poll() on the input, so an idle process never wakes
    // up; end of input leaves it running. Quit signals are handled for every
    // backend by App::run (shell/quit_signals.h).
    [[noreturn]] void run(std::function<void()> on_ready,
                          std::function<void(const std::string& id)> on_menu_event) override;

    // Flushes standard output and ends the process without running static
    // destructors, which detached worker threads may still depend on. Menu
    // blocks are flushed as they are printed, so a quit signal, which flushes
    // nothing, loses none of them.
    [[noreturn]] void exit(int code) override;

    const std::vector<RecordedWindow>& windows() const { return windows_; }
    bool has_tray() const { return tray_image_.has_value(); }

private:
    void print_menu(const MenuModel& menu);

    std::FILE* menu_out_;
    int input_fd_;
    std::vector<RecordedWindow> windows_;
    std::optional<std::vector<std::uint8_t>> tray_image_;  // kept for the icon's lifetime
};

}  // namespace ombrel::shell::console
