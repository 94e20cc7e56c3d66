#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "shell/backend.h"
#include "shell/context.h"
#include "shell/menu.h"

namespace ombrel::shell {

class App;

// Shared handle to the one tray icon; copies refer to the same icon.
class TrayIcon {
public:
    TrayIcon(Backend* backend, int id) : backend_(backend), id_(id) {}

    // Replaces the icon's whole menu in one call.
    Status set_menu(const MenuModel& menu) const;
    int id() const { return id_; }

private:
    Backend* backend_;
    int id_;
};

// Extends the application while it is built (for instance launch at login).
// A plug-in that fails to initialise fails the build.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual Status initialize(App& app) = 0;
};

using SetupStep = std::function<Status(App&)>;
using MenuEventHandler = std::function<void(App&, const std::string& id)>;

// Managed state by type, set before the build.
class StateRegistry {
public:
    template <class T>
    void put(std::shared_ptr<T> value) {
        entries_[std::type_index(typeid(T))] = std::move(value);
    }
    template <class T>
    std::shared_ptr<T> get() const {
        const auto found = entries_.find(std::type_index(typeid(T)));
        if (found == entries_.end()) return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> entries_;
};

class App {
public:
    App(std::unique_ptr<Backend> backend, Context context, StateRegistry state, SetupStep setup);

    // Managed state of type T, or null when none was registered.
    template <class T>
    std::shared_ptr<T> state() const {
        return state_.template get<T>();
    }
    template <class T>
    void manage(std::shared_ptr<T> value) {
        state_.put(std::move(value));
    }

    const Context& context() const { return context_; }

    Result<TrayIcon> create_tray_icon(const Icon& image, const MenuModel& menu);
    void set_activation_policy_accessory();

    // The application-wide menu-event handler; events arrive on the main thread.
    void on_menu_event(MenuEventHandler handler);

    // Creates the manifest's windows, runs the set-up step, then the event
    // loop. A failed window or set-up step is fatal. From the start of the run,
    // SIGINT and SIGTERM end the process at once with status 0 (quit_signals.h),
    // whatever the main thread is doing. Never returns.
    [[noreturn]] void run();

    // Ends the application with the status; never returns.
    [[noreturn]] void exit(int code);

private:
    friend class Builder;

    void ready();
    void deliver(const std::string& id);

    std::unique_ptr<Backend> backend_;
    Context context_;
    StateRegistry state_;
    SetupStep setup_;
    MenuEventHandler menu_handler_;
    bool setup_returned_ = false;
    // Plug-ins live as long as the application they extend.
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

class Builder {
public:
    explicit Builder(std::unique_ptr<Backend> backend);

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    template <class T>
    Builder& manage(std::shared_ptr<T> value) {
        state_.put(std::move(value));
        return *this;
    }
    Builder& setup(SetupStep step);

    // Builds the application; plug-ins initialise here. The error is the shell's text.
    Result<std::unique_ptr<App>> build(Context context);

private:
    std::unique_ptr<Backend> backend_;
    StateRegistry state_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupStep setup_;
};

// Writes the fatal report "Failed to setup app: {detail}" to standard error and aborts.
[[noreturn]] void fatal_setup_failure(const std::string& detail);

}  // namespace ombrel::shell
