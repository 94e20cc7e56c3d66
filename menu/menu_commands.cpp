#include "menu/menu_commands.h"

#include <mutex>

#include "base/log.h"
#include "desktop/url_opener.h"
#include "menu/menu_id_text.h"
#include "menu/tray_menu.h"
#include "state/config_file.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

namespace {

// Also for a launcher that fails after the command has returned.
void log_open_website_failure(const AppError& error) { LOG_ERROR("Failed to open website: {}", error.message); }

// The mode's name in the command's failure line.
const char* mode_name(RefreshMode mode) { return mode == RefreshMode::china ? "China" : "Global"; }

}  // namespace

std::uint64_t note_menu_choice(TrayApp& app, const std::string& id) {
    const MenuItemRow* item = find_menu_item(id);
    return item && item->chooses_refresh_mode() ? app.wallpaper.choose_refresh_mode() : app.wallpaper.mode_generation();
}

RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested) {
    return current == requested ? RefreshMode::none : requested;
}

Status apply_refresh_mode(TrayApp& app, RefreshMode requested, std::uint64_t mode_generation) {
    RefreshMode mode;
    {
        const std::lock_guard<std::mutex> lock(app.mutex);
        mode = mode_after_choice(app.state.refresh_mode, requested);
    }
    return switch_refresh_mode(app, mode, mode_generation);
}

Status switch_refresh_mode(TrayApp& app, RefreshMode mode, std::uint64_t mode_generation) {
    {
        // Not held while the picture downloads: 开机自启动 rebuilds the menu meanwhile.
        const std::lock_guard<std::mutex> lock(app.mutex);
        AppState& state = app.state;
        if (state.worker) {
            // Its update, if one runs, was cancelled by this choice: the wait is short.
            state.worker->stop();
            state.worker.reset();
        }
        state.refresh_mode = mode;
        // Logs its own outcome; a failed save does not stop the command.
        if (save_config(mode))
            app.notices.clear(NoticeReason::choice_not_saved);
        else
            app.notices.raise(NoticeReason::choice_not_saved);
        if (auto rebuilt = rebuild_tray_menu(app, mode, autostart_shown_enabled(app.launch_at_login)); !rebuilt)
            return rebuilt;
    }
    if (mode == RefreshMode::none) return {};
    Status updated = app.wallpaper.update_wallpaper(Download::forced, mode, mode_generation);
    if (!updated && updated.error() == kUpdateCancelled) return updated;  // a newer choice's command follows
    // Started even when the update failed (offline, setter refused): the feed
    // stays selected, and its worker's cycles are what retries it. Refresh-mode choices
    // run one after another, so no newer one has stored a worker meanwhile.
    auto worker = spawn_refresh_worker(app.wallpaper, mode, mode_generation);
    if (!worker) return updated.ok() ? worker.error_record() : updated;
    const std::lock_guard<std::mutex> lock(app.mutex);
    app.state.worker = std::move(worker).value();
    return updated;
}

Status toggle_autostart(TrayApp& app) {
    // Held for the whole toggle, so a refresh-mode choice's menu never shows a mark older than this one's.
    const std::lock_guard<std::mutex> lock(app.mutex);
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
    return rebuild_tray_menu(app, app.state.refresh_mode, now_enabled);
}

void run_refresh_mode_choice(TrayApp& app, const MenuItemRow& item, std::uint64_t mode_generation) {
    if (auto done = apply_refresh_mode(app, item.mode, mode_generation); !done)
        LOG_ERROR("Failed to handle {} refresh mode: {}", mode_name(item.mode), done.error());
}

void run_toggle_autostart(TrayApp& app, const MenuItemRow&, std::uint64_t) {
    if (auto done = toggle_autostart(app); !done) LOG_ERROR("Failed to toggle autostart: {}", done.error());
}

void run_open_website(TrayApp& app, const MenuItemRow&, std::uint64_t) {
    if (auto done =
            desktop::open_url(app.url_openers, app.wallpaper.config().service_base_url, log_open_website_failure);
        !done)
        log_open_website_failure(done.error_record());
}

void run_quit(TrayApp& app, const MenuItemRow&, std::uint64_t) { app.backend.exit(0); }

void handle_refresh_mode_choice(TrayApp& app, RefreshMode requested, RefreshMode mode, std::uint64_t mode_generation) {
    if (auto done = switch_refresh_mode(app, mode, mode_generation); !done)
        LOG_ERROR("Failed to handle {} refresh mode: {}", mode_name(requested), done.error());
}

void handle_menu_event(TrayApp& app, const std::string& id, std::uint64_t mode_generation) {
    const MenuItemRow* item = find_menu_item(id);
    if (item && item->command)
        item->command(app, *item, mode_generation);
    else
        LOG_WARN("Unhandled menu item: {}", menu_id_debug_text(id));
}

}  // namespace ombrel
