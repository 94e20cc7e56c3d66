#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

inline constexpr std::chrono::seconds REFRESH_INTERVAL{600};

// Handle of a background refresh thread. Stopping it wakes the thread and waits
// for its end, so no stopped worker is left sleeping: a sleeping worker ends at
// once, an updating one right after its update. Dropping or replacing a handle
// stops its worker.
class RefreshWorker {
public:
    RefreshWorker() = default;
    RefreshWorker(RefreshWorker&&) noexcept = default;
    RefreshWorker& operator=(RefreshWorker&& other) noexcept;
    ~RefreshWorker();

    void stop();
    bool running() const;

    std::thread handle;  // the worker thread; joined by stop()

private:
    struct Control {
        std::mutex mutex;
        std::condition_variable wake;
        bool running = true;
    };
    friend Result<RefreshWorker> spawn_refresh_worker(RefreshMode, std::chrono::milliseconds,
                                                      std::function<Status(RefreshMode)>);
    static void run_loop(const std::shared_ptr<Control>& control, RefreshMode mode, std::chrono::milliseconds interval,
                         const std::function<Status(RefreshMode)>& update);

    std::shared_ptr<Control> control_;
};

// Starts a worker that updates the feed (not forced) every REFRESH_INTERVAL, on
// behalf of the refresh-mode choice `generation` of `updater` (which outlives the worker):
// a newer choice cancels its updates. An error when no thread can be started.
Result<RefreshWorker> spawn_refresh_worker(WallpaperUpdater& updater, RefreshMode mode, std::uint64_t generation);

// The same loop with another pause and update; the program always uses the one above.
Result<RefreshWorker> spawn_refresh_worker(RefreshMode mode, std::chrono::milliseconds interval,
                                           std::function<Status(RefreshMode)> update);

}  // namespace ombrel
