#include "tray_app/menu_commands.h"

#include <mutex>

#include "base/log.h"
#include "desktop/url_opener.h"
#include "state/config_file.h"
#include "tray_app/feed_updates.h"
#include "tray_app/tray_menu.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

namespace {

// Also for a launcher that fails after the command has returned.
void log_open_website_failure(const AppError& error) { LOG_ERROR("Failed to open website: {}", error.message); }

// The mode's name in the command's failure line.
const char* mode_name(RefreshMode mode) { return mode == RefreshMode::china ? "China" : "Global"; }

}  // namespace

ModeChoice choose_refresh_mode(TrayApp& app, RefreshMode requested) { return app.refresh.choose(requested); }

Status apply_refresh_mode(TrayApp& app, const ModeChoice& choice) {
    const RefreshMode mode = choice.mode;
    const DataDirectory& data_directory = app.wallpaper.config().data_directory;
    bool saved = false;
    // Told once the update is over, so the notice claims only what holds.
    const auto tell_unsaved = [&](const Status& updated) {
        if (saved) return;
        if (!data_directory.path())
            app.notices.choice_not_saved(UnsavedChoice::no_home);
        else if (mode != RefreshMode::none && updated.ok())
            app.notices.choice_not_saved(UnsavedChoice::picture_in_effect);
        else
            app.notices.choice_not_saved(UnsavedChoice::this_run_only);
    };
    {
        // Not held while the picture downloads: 开机自启动 rebuilds the menu meanwhile.
        const std::lock_guard<std::mutex> lock(app.refresh.mutex);
        AppState& state = app.refresh.state;
        // Its update, if one runs, was cancelled by this choice: the wait is short.
        state.worker.reset();
        state.refresh_mode = mode;
        state.generation = choice.generation;
        // Logs its own outcome; a failed save does not stop the command.
        saved = save_config(data_directory, mode);
        if (saved) app.notices.clear(NoticeReason::choice_not_saved);
        if (auto rebuilt = rebuild_tray_menu(app, mode, autostart_shown_enabled(app.launch_at_login)); !rebuilt) {
            tell_unsaved(rebuilt);
            return rebuilt;
        }
    }
    // What the desktop shows now is no longer a picture to put back after a desktop change.
    // Outside the state lock: it waits for a running update.
    app.wallpaper.forget_last_picture();
    if (mode == RefreshMode::none) {
        tell_unsaved(Status{});
        return {};
    }
    Status updated = update_feed(app, Download::forced, mode, choice.generation);
    if (updated.cancelled()) return updated;  // a newer choice's command follows
    tell_unsaved(updated);
    // Started even when the update failed (offline, setter refused): the feed
    // stays selected, and its worker's cycles are what retries it. Refresh-mode choices
    // run one after another, so no newer one has stored a worker meanwhile.
    auto worker = spawn_feed_worker(app, mode, choice.generation);
    if (!worker) return updated.ok() ? worker.error_record() : updated;
    const std::lock_guard<std::mutex> lock(app.refresh.mutex);
    app.refresh.state.worker = std::move(worker).value();
    return updated;
}

void restore_refresh_mode(TrayApp& app, RefreshMode start_mode, std::uint64_t generation) {
    // The lock is taken only after the restore, so the network exchange runs without it.
    const auto restored = update_feed(app, Download::forced, start_mode, generation);
    if (!restored) LOG_ERROR("Failed to restore wallpaper on startup: {}", restored.error());
    const std::lock_guard<std::mutex> lock(app.refresh.mutex);
    auto worker = spawn_feed_worker(app, start_mode, generation);
    if (!worker) {
        LOG_ERROR("Failed to restore wallpaper on startup: {}", worker.error());
        return;
    }
    app.refresh.state.worker = std::move(worker).value();
    LOG_INFO("Restored refresh mode: {}", to_text(start_mode));
}

Status toggle_autostart(TrayApp& app) {
    // Held for the whole toggle, so a refresh-mode choice's menu never shows a mark older than this one's.
    const std::lock_guard<std::mutex> lock(app.refresh.mutex);
    const auto enabled = app.launch_at_login.is_enabled();
    if (!enabled) return enabled.error_record();
    if (enabled.value()) {
        if (auto done = app.launch_at_login.disable(); !done) return done;
        LOG_INFO("Autostart disabled");
    } else {
        if (auto done = app.launch_at_login.enable(); !done) {
            app.notices.raise(NoticeReason::login_item_not_enabled, done.error_kind());
            return done;
        }
        app.notices.clear(NoticeReason::login_item_not_enabled);
        LOG_INFO("Autostart enabled");
    }
    // The mark shows what the facility reports now, not what was asked for.
    const bool now_enabled = autostart_shown_enabled(app.launch_at_login);
    return rebuild_tray_menu(app, app.refresh.state.refresh_mode, now_enabled);
}

void run_refresh_mode_choice(TrayApp& app, const ModeChoice& choice) {
    if (auto done = apply_refresh_mode(app, choice); !done)
        LOG_ERROR("Failed to handle {} refresh mode: {}", mode_name(choice.requested), done.error());
}

void run_toggle_autostart(TrayApp& app, const ModeChoice&) {
    if (auto done = toggle_autostart(app); !done) LOG_ERROR("Failed to toggle autostart: {}", done.error());
}

void run_open_website(TrayApp& app, const ModeChoice&) {
    if (auto done =
            desktop::open_url(app.url_openers, app.wallpaper.config().service_base_url, log_open_website_failure);
        !done)
        log_open_website_failure(done.error_record());
}

void run_quit(TrayApp& app, const ModeChoice&) { app.backend.exit(0); }

}  // namespace ombrel
