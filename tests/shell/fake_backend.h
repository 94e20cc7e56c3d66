#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/backend.h"

namespace ombrel::testing {

// Thrown by the fake loop instead of never returning, so a test can look at what happened.
struct LoopEnded {};
struct ExitRequested {
    int code;
};

// A backend that records every call. Its loop calls on_ready, delivers the
// queued events, then ends by throwing LoopEnded.
class FakeBackend final : public shell::Backend {
public:
    struct Record {
        std::vector<std::string> windows;
        std::vector<shell::MenuModel> menus;  // first menu, then each replacement
        std::vector<int> menu_tray_ids;
        int accessory_calls = 0;
        std::string window_error;  // a window creation fails with this text when set
        std::deque<std::string> events_after_ready;
        std::function<void(const std::string&)> deliver;  // fires an event while the loop runs
    };

    explicit FakeBackend(Record& record) : record_(record) {}

    Status create_window(const shell::WindowConfig& window, const shell::Context&) override {
        if (!record_.window_error.empty()) return make_error(record_.window_error);
        record_.windows.push_back(window.label);
        return {};
    }
    Result<int> create_tray(const shell::Icon&, const shell::MenuModel& menu) override {
        record_.menus.push_back(menu);
        record_.menu_tray_ids.push_back(7);
        return 7;
    }
    Status set_tray_menu(int tray_id, const shell::MenuModel& menu) override {
        record_.menus.push_back(menu);
        record_.menu_tray_ids.push_back(tray_id);
        return {};
    }
    void set_accessory_activation_policy() override { ++record_.accessory_calls; }

    [[noreturn]] void run(std::function<void()> on_ready,
                          std::function<void(const std::string& id)> on_menu_event) override {
        record_.deliver = on_menu_event;
        on_ready();
        while (!record_.events_after_ready.empty()) {
            const auto id = record_.events_after_ready.front();
            record_.events_after_ready.pop_front();
            on_menu_event(id);
        }
        throw LoopEnded{};
    }
    [[noreturn]] void exit(int code) override { throw ExitRequested{code}; }

private:
    Record& record_;
};

}  // namespace ombrel::testing
