#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/result.h"
#include "platform/host_system.h"
#include "state/refresh_mode.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

inline constexpr std::chrono::seconds REFRESH_INTERVAL{600};

// How a worker pauses between its updates. A pause is measured in time awake, and looked
// at every clock_check: a machine that slept at least kSleepAfterWhichToCatchUp meanwhile
// has just woken, and the picture may be a day old.
struct WorkerPause {
    static constexpr std::chrono::seconds kClockCheck{60};
    static constexpr std::chrono::seconds kSleepAfterWhichToCatchUp{30};

    template <class Rep, class Period>
    WorkerPause(std::chrono::duration<Rep, Period> pause)  // NOLINT: a duration is a pause
        : interval(std::chrono::duration_cast<std::chrono::milliseconds>(pause)) {}

    std::chrono::milliseconds interval;
    std::chrono::milliseconds clock_check = kClockCheck;
    // The machine's clocks; tests put in a sleep that never happened.
    std::function<platform::MachineClocks()> read_clocks = platform::read_machine_clocks;
};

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
    friend Result<RefreshWorker> spawn_refresh_worker(RefreshMode, WorkerPause, std::function<Status(RefreshMode)>,
                                                      std::function<void()>);
    // Whether the pause ended (true) or the worker was stopped; `slept` says the machine slept during it.
    static bool wait_out(Control& control, const WorkerPause& pause, bool& slept);
    static void run_loop(const std::shared_ptr<Control>& control, RefreshMode mode, const WorkerPause& pause,
                         const std::function<Status(RefreshMode)>& update, const std::function<void()>& woke);

    std::shared_ptr<Control> control_;
    std::thread handle_;  // the worker thread; joined by stop()
};

// Starts a worker that updates the feed (not forced) every REFRESH_INTERVAL through
// `updater` (which outlives the worker); its updates end early once `cancelled`
// says so. An error when no thread can be started.
Result<RefreshWorker> spawn_refresh_worker(WallpaperUpdater& updater, RefreshMode mode, CancelCheck cancelled);

// The same loop with another pause and update. A pause the machine slept through ends
// there: `woke` is told, and a new pause begins (the caller updates for the wake, with the
// wakes it hears of from the system); without `woke` the worker updates at once itself.
Result<RefreshWorker> spawn_refresh_worker(RefreshMode mode, WorkerPause pause,
                                           std::function<Status(RefreshMode)> update, std::function<void()> woke = {});

}  // namespace ombrel
