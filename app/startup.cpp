#include "app/startup.h"

#include <memory>
#include <optional>
#include <string>

#include "app/edition.h"
#include "app/manifest.h"
#include "app/service_url.h"
#include "app/setup.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "desktop/desktop_setter.h"
#include "menu/app_state.h"
#include "menu/command_services.h"
#include "menu/launch_at_login_plugin.h"
#include "platform/stack_thread.h"
#include "platform/std_streams.h"
#include "shell/shell.h"
#include "state/device_identity.h"
#include "state/settings_file.h"

namespace ombrel {

namespace {

constexpr std::size_t kContextStackBytes = std::size_t{8} * 1024 * 1024;

// The context is large to build, so it is built on a thread with a deep stack.
shell::Context build_context_on_deep_stack() {
    std::optional<shell::Context> context;
    const auto ran = platform::run_on_thread_with_stack(kContextStackBytes, [&] { context = build_app_context(); });
    if (!ran) log::fatal("unable to create thread with 8MiB stack: " + ran.error());
    return std::move(*context);
}

}  // namespace

int run_startup(int argc, char** argv) {
    platform::reopen_closed_std_streams();
    platform::ignore_sigpipe();

    log::install_console_logger(log::Level::Info);

    // Before the identity and the settings are touched, so a second instance
    // leaves them alone and writes nothing but its own line.
    if (const auto early_exit = prepare_shell(argc, argv)) return *early_exit;

    const auto uuid = get_device_uuid();
    if (uuid)
        LOG_INFO("Using device UUID: {}", uuid.value());
    else
        LOG_ERROR("Failed to initialize UUID: {}", uuid.error());

    const RefreshMode start_mode = load_config();
    const bool china_feed = start_mode == RefreshMode::china;

    shell::Builder builder(make_shell_backend());
    const Edition& edition = desktop_edition();
    builder.plugin(launch_at_login_plugin(edition.login_items));

    auto shared = std::make_shared<SharedAppState>();
    shared->state.refresh_mode = start_mode;
    builder.manage(std::move(shared));

    auto services = std::make_shared<CommandServices>();
    services->pipeline.service_base_url = std::string(service_base_url());
    services->pipeline.set_wallpaper = [setters = edition.setters](const std::string& path) {
        return desktop::set_desktop_picture(setters, path);
    };
    services->url_openers = edition.url_openers;
    builder.manage(std::move(services));

    builder.setup(make_setup_step(start_mode, china_feed));

    auto app = builder.build(build_context_on_deep_stack());
    if (!app) {
        LOG_ERROR("Error running application: {}", app.error());
        return 0;
    }
    app.value()->run();
}

}  // namespace ombrel
