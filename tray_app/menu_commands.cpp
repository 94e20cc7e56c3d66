#include "tray_app/menu_commands.h"

#include "base/log.h"
#include "desktop/url_opener.h"
#include "tray_app/tray_menu.h"

namespace ombrel {

namespace {

// Also for a launcher that fails after the command has returned.
void log_open_website_failure(const AppError& error) { LOG_ERROR("Failed to open website: {}", error.message); }

// The mode's name in the command's failure line.
const char* mode_name(RefreshMode mode) { return mode == RefreshMode::china ? "China" : "Global"; }

}  // namespace

ModeChoice choose_refresh_mode(TrayApp& app, RefreshMode requested) { return app.feed.choose(requested); }

Status toggle_autostart(TrayApp& app) {
    // 开机自启动 commands run one after another on their lane; the feed's owner only reads the mark.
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
    app.autostart_shown = autostart_shown_enabled(app.launch_at_login);
    return rebuild_tray_menu(app);
}

void run_refresh_mode_choice(TrayApp& app, const ModeChoice& choice) {
    if (auto done = app.feed.apply_refresh_mode(choice); !done)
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
