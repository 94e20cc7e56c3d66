#include "shell/shell.h"

#include <cstdlib>
#include <utility>

#include "base/log.h"
#include "shell/quit_signals.h"

namespace ombrel::shell {

Status TrayIcon::set_menu(const MenuModel& menu) const { return backend_->set_tray_menu(id_, menu); }

App::App(std::unique_ptr<Backend> backend, Context context, StateRegistry state, SetupStep setup)
    : backend_(std::move(backend)), context_(std::move(context)), state_(std::move(state)), setup_(std::move(setup)) {}

Result<TrayIcon> App::create_tray_icon(const Icon& image, const MenuModel& menu) {
    auto id = backend_->create_tray(image, menu);
    if (!id) return id.error_record();
    return TrayIcon(backend_.get(), id.value());
}

void App::set_activation_policy_accessory() { backend_->set_accessory_activation_policy(); }

void App::on_menu_event(MenuEventHandler handler) { menu_handler_ = std::move(handler); }

void App::run() {
    // From here on the main thread may be held by the set-up step or a command
    // for as long as a service takes; a quit signal must not wait for it.
    install_quit_signals();
    backend_->run([this] { ready(); }, [this](const std::string& id) { deliver(id); });
    std::abort();  // a backend's loop never returns
}

void App::exit(int code) {
    backend_->exit(code);
    // A backend that could not take the request: end here, as Quit promises.
    LOG_ERROR("failed to exit: {}", "the event loop did not end");
    std::_Exit(0);
}

void App::ready() {
    for (const auto& window : context_.windows) {
        const auto created = backend_->create_window(window, context_);
        if (!created) fatal_setup_failure(created.error());
    }
    if (setup_) {
        const auto done = setup_(*this);
        if (!done) fatal_setup_failure("error encountered during setup hook: " + done.error());
    }
    setup_returned_ = true;
}

void App::deliver(const std::string& id) {
    // Commands are handled only once the set-up step has returned; a backend
    // holds input back until then, so anything earlier is dropped here.
    if (!setup_returned_ || !menu_handler_) return;
    menu_handler_(*this, id);
}

Builder::Builder(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context) {
    if (!backend_) return make_error("the application was already built");
    auto app = std::make_unique<App>(std::move(backend_), std::move(context), std::move(state_), std::move(setup_));
    for (auto& plugin : plugins_) {
        const auto initialized = plugin->initialize(*app);
        if (!initialized) return initialized.error_record();
        app->plugins_.push_back(std::move(plugin));
    }
    plugins_.clear();
    return app;
}

void fatal_setup_failure(const std::string& detail) { log::fatal("Failed to setup app: " + detail); }

}  // namespace ombrel::shell
