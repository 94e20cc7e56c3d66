#include "app/setup.h"

#include <mutex>

#include "base/log.h"
#include "menu/menu_commands.h"
#include "menu/menu_items.h"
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
