#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

inline constexpr std::chrono::seconds REFRESH_INTERVAL{600};

// Handle of a background refresh thread. The thread is never joined: dropping
// the handle detaches it.
struct RefreshWorker {
    std::thread handle;
    std::shared_ptr<std::atomic<bool>> running;

    RefreshWorker() = default;
    RefreshWorker(std::thread thread, std::shared_ptr<std::atomic<bool>> flag);
    RefreshWorker(RefreshWorker&&) noexcept = default;
    RefreshWorker& operator=(RefreshWorker&& other) noexcept;
    ~RefreshWorker();

    // Clears the running flag and lets the thread go without waiting for it.
    void stop();
};

// Starts a worker that updates the feed (not forced) every REFRESH_INTERVAL.
// `updater` outlives the worker.
RefreshWorker spawn_refresh_worker(WallpaperUpdater& updater, RefreshMode feed);

// The same loop with another pause and update; the program always uses the one above.
RefreshWorker spawn_refresh_worker(RefreshMode feed, std::chrono::milliseconds interval,
                                   std::function<Status(RefreshMode)> update);

}  // namespace ombrel
