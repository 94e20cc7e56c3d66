#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desktop/login_item_launchd.h"
#include "shell/backend.h"
#include "shell/shell.h"

namespace ombrel::testing {

// Thrown by FakeBackend::exit so a test can see the exit request.
struct ExitRequested {
    int code;
};

// A backend that records the tray calls and can be told to fail them.
class FakeBackend : public shell::Backend {
public:
    struct Tray {
        shell::Icon image;
        shell::MenuModel menu;
    };

    std::vector<Tray> trays;
    std::vector<std::pair<int, shell::MenuModel>> menu_updates;
    std::optional<std::string> fail_create_tray;
    std::optional<std::string> fail_set_menu;

    Status create_window(const shell::WindowConfig&, const shell::Context&) override { return {}; }

    Result<int> create_tray(const shell::Icon& image, const shell::MenuModel& menu) override {
        if (fail_create_tray) return make_error(*fail_create_tray);
        trays.push_back({image, menu});
        return static_cast<int>(trays.size());
    }

    Status set_tray_menu(int tray_id, const shell::MenuModel& menu) override {
        if (fail_set_menu) return make_error(*fail_set_menu);
        menu_updates.emplace_back(tray_id, menu);
        return {};
    }

    void set_accessory_activation_policy() override {}

    [[noreturn]] void run(std::function<void()>, std::function<void(const std::string&)>) override {
        throw ExitRequested{-1};
    }

    [[noreturn]] void exit(int code) override { throw ExitRequested{code}; }
};

// An application on a FakeBackend; `backend` stays valid while `app` lives.
struct FakeApp {
    FakeBackend* backend = nullptr;
    std::unique_ptr<shell::App> app;
};

// Builds an application on a fresh FakeBackend; `configure` may register state and plug-ins.
template <class Configure>
FakeApp make_fake_app(Configure configure, shell::Context context = {}) {
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* raw = backend.get();
    shell::Builder builder(std::move(backend));
    configure(builder);
    auto built = builder.build(std::move(context));
    if (!built) throw std::runtime_error(built.error());
    return {raw, std::move(built).value()};
}

// Launch at login through the launch agent alone, as the macOS edition has it.
inline std::shared_ptr<desktop::LaunchAtLogin> launch_agent_facility(const std::string& name,
                                                                     const std::string& program) {
    static const desktop::LoginItemMethod methods[] = {desktop::launchd_login_item()};
    return std::make_shared<desktop::LaunchAtLogin>(methods, desktop::LoginEntry{name, program, {}, {}});
}

// The labels of a menu, in order.
inline std::vector<std::string> labels_of(const shell::MenuModel& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu) out.push_back(item.label);
    return out;
}

}  // namespace ombrel::testing
