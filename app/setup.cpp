#include "app/setup.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "desktop/desktop_changes.h"
#include "menu/menu_commands.h"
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
    const std::uint64_t generation = app.wallpaper.feed_generation();
    commands.post([&app, start_mode, generation] { restore_saved_feed(app, start_mode, generation); });
}

void restore_saved_feed(TrayApp& app, RefreshMode start_mode, std::uint64_t feed_generation) {
    // The lock is taken only after the restore, so the network exchange runs without it.
    const auto restored = app.wallpaper.update_wallpaper(Download::forced, start_mode, feed_generation);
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

void dispatch_menu_choice(TrayApp& app, CommandThread& commands, const std::string& id) {
    const MenuItemRow* item = find_menu_item(id);
    if (item && item->runs_on == RunsOn::loop_thread && !app.backend.quit_waits_for_commands()) {
        item->command(app, *item, app.wallpaper.feed_generation());
        return;
    }
    const std::uint64_t generation = note_menu_choice(app, id);
    commands.post([&app, id, generation] { handle_menu_event(app, id, generation); });
}

}  // namespace ombrel
