#pragma once

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend.h"

namespace ombrel::shell::console {

// Desktop shell for systems without a native menu bar: the tray menu is printed
// to standard output and menu events are read from standard input, one id a line.
class ConsoleBackend final : public Backend {
public:
    explicit ConsoleBackend(std::FILE* menu_out = stdout, int input_fd = STDIN_FILENO);

    Status create_tray(const Icon& image, const MenuModel& menu) override;
    // Prints the new menu block from whichever thread calls, one whole block at a time.
    Status set_menu(const MenuModel& menu) override;

    // Prints one "notice" line (menu_protocol.h) beside the menu blocks.
    void show_notice(const Notice& notice) override;

    // Single-threaded loop: poll() on the input, so an idle process never wakes
    // up; end of input leaves it running. Quit signals are handled for every
    // backend from the start of the program (shell/quit_signals.h).
    [[noreturn]] void run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) override;

    // Flushes the menu output and ends the process (end_process). Menu blocks are
    // flushed as they are printed, so a quit signal, which flushes nothing, loses
    // none of them.
    [[noreturn]] void exit(int code) override;

    // Scripted input is a sequence: "quit" ends the program after the lines before it.
    bool quit_waits_for_commands() const override { return true; }

private:
    void print_menu(const MenuModel& menu);
    void print(const std::string& text);

    std::FILE* menu_out_;
    int input_fd_;
    std::mutex print_mutex_;
    std::optional<std::vector<std::uint8_t>> tray_image_;  // kept for the icon's lifetime
};

}  // namespace ombrel::shell::console
