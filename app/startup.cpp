#include "app/startup.h"

#include <cstdlib>
#include <string>

#include "app/edition.h"
#include "app/manifest.h"
#include "app/service_url.h"
#include "app/setup.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "base/log_sink.h"
#include "desktop/desktop_setter.h"
#include "desktop/system_proxy.h"
#include "platform/this_process.h"
#include "shell/quit_signals.h"
#include "state/config_file.h"
#include "state/data_directory.h"
#include "state/device_identity.h"
#include "tray_app/menu_dispatch.h"
#include "tray_app/tray_app.h"

namespace ombrel {

int run_startup(int argc, char** argv) {
    shell::install_quit_signals();  // SIGINT and SIGTERM end the program with 0 from here on
    platform::reopen_closed_std_streams();
    platform::ignore_sigpipe();
    log::install_console_logger(log::Level::Info);
    // The Windows edition's log file, which gets every line (standard error too, when there is one).
    // Found once: everything kept in the data directory is handed this.
    const DataDirectory data_directory = DataDirectory::in_home();
    if (auto log_file = data_directory.file(kLogFileName))
        log::set_log_file(log_file.value(), std::string(manifest::PRODUCT_NAME) + " " + std::string(manifest::VERSION));
    // Before the identity and the settings are touched, so a second instance
    // leaves them alone and writes nothing but its own line.
    ShellChoice shell = choose_shell(argc, argv, data_directory);
    if (shell.exit_status) return *shell.exit_status;

    const auto uuid = get_device_uuid(data_directory);
    if (uuid)
        LOG_INFO("Using device UUID: {}", uuid.value());
    else
        LOG_ERROR("Failed to initialize UUID: {}", uuid.error());
    const RefreshMode start_mode = load_config(data_directory);

    const Edition& edition = desktop_edition();
    // Launch at login starts this very executable; without its path there is nothing to start.
    auto program = platform::executable_path();
    if (!program) {
        LOG_ERROR("Error running application: {}", program.error());
        return 0;
    }
    // Lives until the process ends, like the app: the setter below reports to it from every thread.
    auto* notices = new UserNotices(*shell.backend, edition.no_desktop_help, edition.picture_refused_as);
    PipelineConfig pipeline;
    pipeline.service_base_url = std::string(service_base_url());
    pipeline.data_directory = data_directory;
    pipeline.proxy_for = desktop::system_proxy_for;
    pipeline.set_wallpaper = [setters = edition.setters, notices](const std::string& path) {
        Status set = desktop::set_desktop_picture(setters, path);
        notices->picture_outcome(set);
        return set;
    };
    pipeline.storage_outcome = [notices](const Status& stored) { notices->storage_outcome(stored); };
    desktop::LaunchAtLogin launch_at_login(
        edition.login_items,
        desktop::LoginEntry{
            std::string(manifest::PRODUCT_NAME), std::move(program).value(), {}, std::string(manifest::IDENTIFIER)});
    // These live until the process ends: the loop never returns, and the feed's owner
    // and the command lanes use them from their threads.
    auto* app = new TrayApp(*shell.backend, std::move(pipeline), edition.url_openers, std::move(launch_at_login),
                            *notices, start_mode);
    CommandLanes* lanes = CommandLanes::start(app->feed.events()).release();

    shell.backend.release()->run([app, start_mode] { run_setup(*app, manifest::tray_icon(), start_mode); },
                                 [app, lanes](const std::string& id) { dispatch_menu_choice(*app, *lanes, id); });
    std::abort();  // the loop never returns; its callbacks' temporaries hide that from the compiler
}

}  // namespace ombrel
