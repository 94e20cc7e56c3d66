#include "wallpaper/refresh_worker.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/log.h"
#include "platform/this_process.h"

namespace ombrel {

// The pause ends early only when the worker is stopped or the machine slept; a signal
// or a spurious wake-up goes back to waiting for the time left.
bool RefreshWorker::wait_out(Control& control, const WorkerPause& pause, bool& slept) {
    std::unique_lock<std::mutex> lock(control.mutex);
    const auto until = std::chrono::steady_clock::now() + pause.interval;
    for (;;) {
        const auto before = pause.read_clocks();
        const auto check_at = std::min(until, std::chrono::steady_clock::now() + pause.clock_check);
        if (control.wake.wait_until(lock, check_at, [&] { return !control.running; })) return false;
        // Awake time alone would put the update off by the whole night.
        if (platform::slept_between(before, pause.read_clocks()) >= WorkerPause::kSleepAfterWhichToCatchUp) {
            slept = true;
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) return true;
    }
}

void RefreshWorker::run_loop(const std::shared_ptr<Control>& control, RefreshMode mode, const WorkerPause& pause,
                             const std::function<Status(RefreshMode)>& update, const std::function<void()>& woke) {
    for (;;) {
        bool slept = false;
        if (!wait_out(*control, pause, slept)) return;
        if (slept && woke) {
            woke();
            continue;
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
    return spawn_refresh_worker(mode, REFRESH_INTERVAL, [&updater, cancelled = std::move(cancelled)](RefreshMode mode) {
        return updater.update_wallpaper(Download::unless_stored, mode, cancelled);
    });
}

Result<RefreshWorker> spawn_refresh_worker(RefreshMode mode, WorkerPause pause,
                                           std::function<Status(RefreshMode)> update, std::function<void()> woke) {
    RefreshWorker worker;
    worker.control_ = std::make_shared<RefreshWorker::Control>();
    try {
        worker.handle_ = platform::start_thread(
            [control = worker.control_, mode, pause = std::move(pause), update = std::move(update),
             woke = std::move(woke)] { RefreshWorker::run_loop(control, mode, pause, update, woke); });
    } catch (const std::system_error& error) {
        return make_error(std::string("failed to spawn thread: ") + error.what());
    }
    return worker;
}

}  // namespace ombrel
