#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend.h"

namespace ombrel::testing {

// Thrown by FakeBackend::exit so a test can see the exit request.
struct ExitRequested {
    int code;
};
// Thrown by the fake loop instead of never returning, once it has delivered its events.
struct LoopEnded {};

// A backend that records the tray calls and can be told to fail them. Its loop
// calls on_ready, delivers `events_after_ready` in order, then throws LoopEnded.
class FakeBackend : public shell::Backend {
public:
    struct Tray {
        shell::Icon image;
        shell::MenuModel menu;
    };

    Status create_tray(const shell::Icon& image, const shell::MenuModel& menu) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (fail_create_tray) return make_error(*fail_create_tray);
        trays.push_back({image, menu});
        return {};
    }
    Status set_menu(const shell::MenuModel& menu) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (fail_set_menu) return make_error(*fail_set_menu);
        menu_updates.push_back(menu);
        return {};
    }
    [[noreturn]] void run(std::function<void()> on_ready,
                          std::function<void(const std::string& id)> on_click) override {
        on_ready();
        while (!events_after_ready.empty()) {
            const auto id = events_after_ready.front();
            events_after_ready.pop_front();
            on_click(id);
        }
        throw LoopEnded{};
    }
    void show_notice(const shell::Notice& notice) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        notices.push_back(notice);
    }
    [[noreturn]] void exit(int code) override { throw ExitRequested{code}; }
    bool quit_waits_for_commands() const override { return ordered_quit; }

    // Copies, safe while another thread may still replace the menu.
    std::vector<shell::MenuModel> menus() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return menu_updates;
    }
    // The ids of the notices shown so far, in order.
    std::vector<std::string> notice_ids() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> ids;
        for (const auto& notice : notices) ids.push_back(notice.id);
        return ids;
    }

    std::vector<Tray> trays;
    std::vector<shell::MenuModel> menu_updates;  // each replacement, in order
    std::vector<shell::Notice> notices;          // each notice shown, in order
    std::optional<std::string> fail_create_tray;
    std::optional<std::string> fail_set_menu;
    std::deque<std::string> events_after_ready;
    bool ordered_quit = false;

private:
    mutable std::mutex mutex_;
};

// The labels of a menu, in order.
inline std::vector<std::string> labels_of(const shell::MenuModel& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu) out.push_back(item.label);
    return out;
}

}  // namespace ombrel::testing
