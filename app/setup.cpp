#include "app/setup.h"

#include <mutex>

#include "base/log.h"
#include "menu/tray_menu.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

void run_setup(TrayApp& app, const shell::Icon& icon, RefreshMode start_mode) {
    if (auto tray = create_tray_icon(app, icon, start_mode); !tray) log::fatal("Failed to setup app: " + tray.error());
    if (start_mode == RefreshMode::none) return;
    // The lock is taken only after the restore, so the network exchange runs without it.
    const auto restored = app.wallpaper.update_wallpaper(true, start_mode);
    if (!restored) LOG_ERROR("Failed to restore wallpaper on startup: {}", restored.error());
    const std::lock_guard<std::mutex> lock(app.mutex);
    app.state.worker = spawn_refresh_worker(app.wallpaper, start_mode);
    LOG_INFO("Restored refresh mode: {}", to_text(start_mode));
}

}  // namespace ombrel
