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

    // For tests that signal the worker's thread.
    std::thread::native_handle_type thread_for_tests() { return handle_.native_handle(); }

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
    std::thread handle_;  // the worker thread; joined by stop()
};

// Starts a worker that updates the feed (not forced) every REFRESH_INTERVAL through
// `updater` (which outlives the worker); its updates end early once `cancelled`
// says so. An error when no thread can be started.
Result<RefreshWorker> spawn_refresh_worker(WallpaperUpdater& updater, RefreshMode mode, CancelCheck cancelled);

// The same loop with another pause and update; the program always uses the one above.
Result<RefreshWorker> spawn_refresh_worker(RefreshMode mode, std::chrono::milliseconds interval,
                                           std::function<Status(RefreshMode)> update);

}  // namespace ombrel
