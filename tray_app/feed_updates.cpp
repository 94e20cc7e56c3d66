#include "tray_app/feed_updates.h"

#include <mutex>

#include "base/log.h"
#include "tray_app/tray_app.h"

namespace ombrel {

Status update_feed(TrayApp& app, Download download, RefreshMode mode, std::uint64_t generation) {
    Status done = app.wallpaper.update_wallpaper(download, mode, app.refresh.cancel_check(generation));
    app.refresh.note_update(generation, done);
    return done;
}

void update_chosen_feed(TrayApp& app) {
    RefreshMode mode = RefreshMode::none;
    std::uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> lock(app.refresh.mutex);
        mode = app.refresh.state.refresh_mode;
        generation = app.refresh.state.generation;
    }
    if (mode == RefreshMode::none) return;
    const Status done = update_feed(app, Download::unless_stored, mode, generation);
    if (!done && !done.cancelled()) LOG_ERROR("Failed to update wallpaper: {}", done.error());
}

Result<RefreshWorker> spawn_feed_worker(TrayApp& app, RefreshMode mode, std::uint64_t generation) {
    return spawn_refresh_worker(
        mode, REFRESH_INTERVAL,
        [&app, generation](RefreshMode feed) { return update_feed(app, Download::unless_stored, feed, generation); },
        [&app] { app.catch_up.woke(); });
}

}  // namespace ombrel
