#include "app/setup.h"

#include <mutex>
#include <system_error>

#include "base/log.h"
#include "menu/app_state.h"
#include "menu/command_services.h"
#include "menu/menu_commands.h"
#include "menu/tray_menu.h"
#include "wallpaper/refresh_worker.h"
#include "wallpaper/wallpaper_update.h"

namespace ombrel {

namespace {

// Starts the worker for the restored feed under the state lock.
Status start_restored_worker(shell::App& app, const PipelineConfig& pipeline, RefreshMode feed) {
    const auto shared = app.state<SharedAppState>();
    if (!shared) return make_error("Failed to lock state");
    std::unique_lock<std::mutex> lock(shared->mutex, std::defer_lock);
    try {
        lock.lock();
    } catch (const std::system_error&) {
        return make_error("Failed to lock state");
    }
    shared->state.worker = spawn_refresh_worker(pipeline, feed);
    LOG_INFO("Restored refresh mode: {}", to_text(feed));
    return {};
}

}  // namespace

Status run_setup(shell::App& app, RefreshMode start_mode, bool china_feed) {
    app.set_activation_policy_accessory();

    auto tray = create_tray_icon(app, start_mode);
    if (!tray) return tray.error_record();

    if (start_mode != RefreshMode::none) {
        const auto services = app.state<CommandServices>();
        if (!services) return make_error("the wallpaper service is not configured");
        const RefreshMode feed = china_feed ? RefreshMode::china : RefreshMode::global;
        // The lock is taken only after the restore, so the network exchange runs without it.
        const auto restored = update_wallpaper(services->pipeline, true, feed);
        if (!restored) LOG_ERROR("Failed to restore wallpaper on startup: {}", restored.error());
        auto started = start_restored_worker(app, services->pipeline, feed);
        if (!started) return started;
    }

    // The handler keeps its own copy of the tray handle; the icon lives on through it.
    app.on_menu_event([tray = std::move(tray).value()](shell::App& event_app, const std::string& id) {
        handle_menu_event(event_app, tray, id);
    });
    return {};
}

shell::SetupStep make_setup_step(RefreshMode start_mode, bool china_feed) {
    return [start_mode, china_feed](shell::App& app) { return run_setup(app, start_mode, china_feed); };
}

}  // namespace ombrel
