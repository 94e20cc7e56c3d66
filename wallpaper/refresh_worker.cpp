#include "wallpaper/refresh_worker.h"

#include <system_error>
#include <utility>

#include "base/log.h"

namespace ombrel {

// The pause ends early only when the worker is stopped; a signal or a spurious
// wake-up goes back to waiting for the time left.
void RefreshWorker::run_loop(const std::shared_ptr<Control>& control, RefreshMode mode,
                             std::chrono::milliseconds interval, const std::function<Status(RefreshMode)>& update) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(control->mutex);
            const auto until = std::chrono::steady_clock::now() + interval;
            if (control->wake.wait_until(lock, until, [&] { return !control->running; })) return;
        }
        const Status result = update(mode);
        // A newer refresh-mode choice cancelled the update; the worker is about to be stopped.
        if (!result.ok() && !result.cancelled()) LOG_ERROR("Failed to update wallpaper: {}", result.error());
    }
}

RefreshWorker& RefreshWorker::operator=(RefreshWorker&& other) noexcept {
    if (this != &other) {
        stop();
        handle_ = std::move(other.handle_);
        control_ = std::move(other.control_);
    }
    return *this;
}

RefreshWorker::~RefreshWorker() { stop(); }

void RefreshWorker::stop() {
    if (control_) {
        {
            const std::lock_guard<std::mutex> lock(control_->mutex);
            control_->running = false;
        }
        control_->wake.notify_all();
        control_.reset();
    }
    if (handle_.joinable()) handle_.join();
}

Result<RefreshWorker> spawn_refresh_worker(WallpaperUpdater& updater, RefreshMode mode, CancelCheck cancelled) {
    return spawn_refresh_worker(mode, std::chrono::duration_cast<std::chrono::milliseconds>(REFRESH_INTERVAL),
                                [&updater, cancelled = std::move(cancelled)](RefreshMode mode) {
                                    return updater.update_wallpaper(Download::unless_stored, mode, cancelled);
                                });
}

Result<RefreshWorker> spawn_refresh_worker(RefreshMode mode, std::chrono::milliseconds interval,
                                           std::function<Status(RefreshMode)> update) {
    RefreshWorker worker;
    worker.control_ = std::make_shared<RefreshWorker::Control>();
    try {
        worker.handle_ = std::thread([control = worker.control_, mode, interval, update = std::move(update)] {
            RefreshWorker::run_loop(control, mode, interval, update);
        });
    } catch (const std::system_error& error) {
        return make_error(std::string("failed to spawn thread: ") + error.what());
    }
    return worker;
}

}  // namespace ombrel
