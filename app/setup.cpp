#include "app/setup.h"

#include <mutex>

#include "base/log.h"
#include "base/repeat_limit.h"
#include "menu/menu_commands.h"
#include "menu/menu_id_text.h"
#include "menu/tray_menu.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

void run_setup(TrayApp& app, CommandThread& commands, const shell::Icon& icon, RefreshMode start_mode) {
    if (auto tray = create_tray_icon(app, icon, start_mode); !tray) log::fatal("Failed to setup app: " + tray.error());
    if (start_mode == RefreshMode::none) return;
    const std::uint64_t generation = app.wallpaper.feed_generation();
    commands.post([&app, start_mode, generation] { restore_saved_feed(app, start_mode, generation); });
}

void restore_saved_feed(TrayApp& app, RefreshMode start_mode, std::uint64_t feed_generation) {
    // The lock is taken only after the restore, so the network exchange runs without it.
    const auto restored = app.wallpaper.update_wallpaper(true, start_mode, feed_generation);
    if (!restored) LOG_ERROR("Failed to restore wallpaper on startup: {}", restored.error());
    const std::lock_guard<std::mutex> lock(app.mutex);
    auto worker = spawn_refresh_worker(app.wallpaper, start_mode, feed_generation);
    if (!worker) {
        LOG_ERROR("Failed to restore wallpaper on startup: {}", worker.error());
        return;
    }
    app.state.worker = std::move(worker).value();
    LOG_INFO("Restored refresh mode: {}", to_text(start_mode));
}

namespace {

// Said at most once a minute: a flood of clicks would otherwise flood the log too.
void warn_dropped(const std::string& id) {
    static RepeatLimit limit;
    warn_within(limit, format_message("Too many menu commands waiting; dropped {}", menu_id_debug_text(id)));
}

}  // namespace

void dispatch_menu_choice(TrayApp& app, CommandLanes& lanes, const std::string& id) {
    if (id == "daily_china" || id == "daily_global") {
        const RefreshMode requested = id == "daily_china" ? RefreshMode::china : RefreshMode::global;
        const RefreshMode before = app.chosen_refresh_mode;
        const RefreshMode mode = mode_after_choice(before, requested);
        const std::uint64_t generation = note_menu_choice(app, id);
        app.chosen_refresh_mode = mode;
        const bool posted = lanes.feeds->post(
            [&app, requested, mode, generation] { handle_feed_choice(app, requested, mode, generation); },
            CommandLanes::kFeedChoice);
        if (!posted) {
            app.chosen_refresh_mode = before;
            warn_dropped(id);
        }
        return;
    }
    const std::uint64_t generation = app.wallpaper.feed_generation();
    auto command = [&app, id, generation] { handle_menu_event(app, id, generation); };
    bool posted = true;
    if (id == "autostart") {
        posted = lanes.settings->post(command);
    } else if (id == "open_website") {
        posted = lanes.website->post(command, CommandLanes::kOpenWebsite);
    } else if (id == "quit" && !app.backend.quit_waits_for_commands()) {
        app.backend.exit(0);
    } else {
        // A console's quit ends the program once the lines before it are handled,
        // and an unknown id is answered after them too.
        lanes.after_all(command);
    }
    if (!posted) warn_dropped(id);
}

}  // namespace ombrel
