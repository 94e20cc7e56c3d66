#include "wallpaper/refresh_worker.h"

#include <system_error>
#include <utility>

#include "base/log.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {
namespace {

// The pause runs to its end even when the flag is cleared meanwhile; the
// standard sleep resumes for the time left after a signal interrupts it.
void run_refresh_loop(const std::shared_ptr<std::atomic<bool>>& running, RefreshMode feed,
                      std::chrono::milliseconds interval, const std::function<Status(RefreshMode)>& update) {
    for (;;) {
        if (!running->load(std::memory_order_relaxed)) return;
        std::this_thread::sleep_for(interval);
        if (!running->load(std::memory_order_relaxed)) return;
        const Status result = update(feed);
        if (!result.ok()) LOG_ERROR("Failed to update wallpaper: {}", result.error());
    }
}

}  // namespace

RefreshWorker::RefreshWorker(std::thread thread, std::shared_ptr<std::atomic<bool>> flag)
    : handle(std::move(thread)), running(std::move(flag)) {}

RefreshWorker& RefreshWorker::operator=(RefreshWorker&& other) noexcept {
    if (this != &other) {
        // Assigning over a live std::thread would terminate the program.
        if (handle.joinable()) handle.detach();
        handle = std::move(other.handle);
        running = std::move(other.running);
    }
    return *this;
}

RefreshWorker::~RefreshWorker() {
    if (handle.joinable()) handle.detach();
}

void RefreshWorker::stop() {
    if (running) running->store(false, std::memory_order_relaxed);
    running.reset();
    if (handle.joinable()) handle.detach();
}

RefreshWorker spawn_refresh_worker(WallpaperUpdater& updater, RefreshMode feed) {
    return spawn_refresh_worker(feed, std::chrono::duration_cast<std::chrono::milliseconds>(REFRESH_INTERVAL),
                                [&updater](RefreshMode mode) { return updater.update_wallpaper(false, mode); });
}

RefreshWorker spawn_refresh_worker(RefreshMode feed, std::chrono::milliseconds interval,
                                   std::function<Status(RefreshMode)> update) {
    auto running = std::make_shared<std::atomic<bool>>(true);
    try {
        std::thread thread([running, feed, interval, update = std::move(update)] {
            run_refresh_loop(running, feed, interval, update);
        });
        return RefreshWorker(std::move(thread), std::move(running));
    } catch (const std::system_error&) {
        log::fatal("failed to spawn thread");
    }
}

}  // namespace ombrel
