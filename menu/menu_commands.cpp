#include "menu/menu_commands.h"

#include <mutex>
#include <system_error>

#include "base/log.h"
#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "menu/command_services.h"
#include "menu/menu_id_text.h"
#include "menu/tray_menu.h"
#include "state/settings_file.h"
#include "wallpaper/refresh_worker.h"
#include "wallpaper/wallpaper_update.h"

namespace ombrel {

namespace {

constexpr const char* kLockFailed = "Failed to lock state";
constexpr const char* kNoServices = "the wallpaper service is not configured";

// A failed or impossible query counts as not enabled, silently.
bool autostart_enabled_or_off(const shell::App& app) {
    const auto launch = app.state<desktop::LaunchAtLogin>();
    if (!launch) return false;
    const auto enabled = launch->is_enabled();
    return enabled.ok() && enabled.value();
}

Result<std::unique_lock<std::mutex>> lock_state(SharedAppState& shared) {
    try {
        return std::unique_lock<std::mutex>(shared.mutex);
    } catch (const std::system_error&) {
        return make_error(kLockFailed);
    }
}

Status apply_feed(shell::App& app, const shell::TrayIcon& tray, RefreshMode requested) {
    const auto shared = app.state<SharedAppState>();
    if (!shared) return make_error(kLockFailed);
    return apply_refresh_mode(app, tray, *shared, requested);
}

// Also for a launcher that fails after the command has returned.
void log_open_website_failure(const AppError& error) { LOG_ERROR("Failed to open website: {}", error.message); }

Status open_website(const shell::App& app) {
    const auto services = app.state<CommandServices>();
    if (!services) return make_error(kNoServices);
    return desktop::open_url(services->url_openers, services->pipeline.service_base_url, log_open_website_failure);
}

}  // namespace

Status apply_refresh_mode(shell::App& app, const shell::TrayIcon& tray, SharedAppState& shared, RefreshMode requested) {
    // Held for the whole command, the network exchange included.
    auto lock = lock_state(shared);
    if (!lock) return lock.error_record();
    AppState& state = shared.state;

    if (state.worker) {
        RefreshWorker old = std::move(*state.worker);
        state.worker.reset();
        old.stop();
    }

    const RefreshMode mode = state.refresh_mode == requested ? RefreshMode::none : requested;
    state.refresh_mode = mode;
    save_config(mode);  // logs its own outcome; a failed save does not stop the command

    if (auto rebuilt = rebuild_tray_menu(app, tray, mode, autostart_enabled_or_off(app)); !rebuilt) return rebuilt;
    if (mode == RefreshMode::none) return {};

    const auto services = app.state<CommandServices>();
    if (!services) return make_error(kNoServices);
    Status updated = update_wallpaper(services->pipeline, true, requested);
    // Started even when the update failed (offline, setter refused): the feed
    // stays selected, and its worker's cycles are what retries it.
    state.worker = spawn_refresh_worker(services->pipeline, requested);
    return updated;
}

Status toggle_autostart(shell::App& app, const shell::TrayIcon& tray) {
    const auto launch = app.state<desktop::LaunchAtLogin>();
    if (!launch) return make_error("launch at login is not available");

    const auto enabled = launch->is_enabled();
    if (!enabled) return enabled.error_record();
    if (enabled.value()) {
        if (auto done = launch->disable(); !done) return done;
        LOG_INFO("Autostart disabled");
    } else {
        if (auto done = launch->enable(); !done) return done;
        LOG_INFO("Autostart enabled");
    }

    // The mark shows what the facility reports now, not what was asked for.
    const bool now_enabled = autostart_enabled_or_off(app);
    const auto shared = app.state<SharedAppState>();
    if (!shared) return make_error(kLockFailed);
    auto lock = lock_state(*shared);
    if (!lock) return lock.error_record();
    return rebuild_tray_menu(app, tray, shared->state.refresh_mode, now_enabled);
}

void handle_menu_event(shell::App& app, const shell::TrayIcon& tray, const std::string& id) {
    if (id == "daily_china") {
        if (auto done = apply_feed(app, tray, RefreshMode::china); !done)
            LOG_ERROR("Failed to handle China refresh mode: {}", done.error());
    } else if (id == "daily_global") {
        if (auto done = apply_feed(app, tray, RefreshMode::global); !done)
            LOG_ERROR("Failed to handle Global refresh mode: {}", done.error());
    } else if (id == "autostart") {
        if (auto done = toggle_autostart(app, tray); !done) LOG_ERROR("Failed to toggle autostart: {}", done.error());
    } else if (id == "open_website") {
        if (auto done = open_website(app); !done) log_open_website_failure(done.error_record());
    } else if (id == "quit") {
        app.exit(0);  // the worker is neither stopped nor awaited
    } else {
        LOG_WARN("Unhandled menu item: {}", menu_id_debug_text(id));
    }
}

}  // namespace ombrel
