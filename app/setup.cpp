#include "app/setup.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "base/repeat_limit.h"
#include "desktop/desktop_changes.h"
#include "menu/menu_commands.h"
#include "menu/menu_id_text.h"
#include "menu/menu_items.h"
#include "menu/tray_menu.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

namespace {

// Another Space became active or the displays changed: the last picture goes on what is shown
// now. On a thread of its own, not the command thread: it may wait for an update's download,
// and a click must not wait behind it. A change that comes while one runs starts another run
// once that one has begun; a burst of changes starts few.
void reapply_on_desktop_changes(TrayApp& app) {
    static std::atomic<bool> pending{false};
    desktop::watch_desktop_changes([&app] {
        if (pending.exchange(true)) return;
        try {
            std::thread([&app] {
                pending = false;
                if (auto done = app.wallpaper.reapply_last_picture(); !done)
                    LOG_ERROR("Failed to set the wallpaper again after a desktop change: {}", done.error());
            }).detach();
        } catch (const std::system_error& error) {
            pending = false;
            LOG_ERROR("Failed to set the wallpaper again after a desktop change: {}", error.what());
        }
    });
}

}  // namespace

void run_setup(TrayApp& app, CommandThread& commands, const shell::Icon& icon, RefreshMode start_mode) {
    if (auto tray = create_tray_icon(app, icon, start_mode); !tray) log::fatal("Failed to setup app: " + tray.error());
    reapply_on_desktop_changes(app);
    if (start_mode == RefreshMode::none) return;
    const std::uint64_t generation = app.wallpaper.mode_generation();
    commands.post([&app, start_mode, generation] { restore_saved_refresh_mode(app, start_mode, generation); });
}

void restore_saved_refresh_mode(TrayApp& app, RefreshMode start_mode, std::uint64_t mode_generation) {
    // The lock is taken only after the restore, so the network exchange runs without it.
    const auto restored = app.wallpaper.update_wallpaper(Download::forced, start_mode, mode_generation);
    if (!restored) LOG_ERROR("Failed to restore wallpaper on startup: {}", restored.error());
    const std::lock_guard<std::mutex> lock(app.mutex);
    auto worker = spawn_refresh_worker(app.wallpaper, start_mode, mode_generation);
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

// A refresh-mode choice's outcome is decided here, in the order of the choices, so that
// one still waiting can be replaced by the next with the same end result.
bool post_refresh_mode_choice(TrayApp& app, CommandLanes& lanes, const MenuItemRow& item) {
    const RefreshMode before = app.chosen_refresh_mode;
    const RefreshMode mode = mode_after_choice(before, item.mode);
    const std::uint64_t generation = note_menu_choice(app, std::string(item.id));
    app.chosen_refresh_mode = mode;
    const RefreshMode requested = item.mode;
    const bool posted = lanes.refresh_mode->post(
        [&app, requested, mode, generation] { handle_refresh_mode_choice(app, requested, mode, generation); },
        CommandLanes::kRefreshModeChoice);
    if (!posted) app.chosen_refresh_mode = before;
    return posted;
}

}  // namespace

void dispatch_menu_choice(TrayApp& app, CommandLanes& lanes, const std::string& id) {
    const MenuItemRow* item = find_menu_item(id);
    const std::uint64_t generation = app.wallpaper.mode_generation();
    auto command = [&app, id, generation] { handle_menu_event(app, id, generation); };
    if (!item || !item->command) {
        lanes.after_all(command);  // answered as unhandled once the lines before it are
        return;
    }
    bool posted = true;
    switch (item->lane) {
        case Lane::refresh_mode: posted = post_refresh_mode_choice(app, lanes, *item); break;
        case Lane::settings: posted = lanes.settings->post(command); break;
        case Lane::website: posted = lanes.website->post(command, CommandLanes::kOpenWebsite); break;
        case Lane::loop_thread:
            // A console's quit ends the program once the lines before it are handled.
            if (app.backend.quit_waits_for_commands())
                lanes.after_all(command);
            else
                item->command(app, *item, generation);
            break;
    }
    if (!posted) warn_dropped(id);
}

}  // namespace ombrel
