#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "tray_app/catch_up_rules.h"
#include "tray_app/on_demand_worker.h"
#include "wallpaper/refresh_worker.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

struct TrayApp;

// What the menu shows of the refresh: the mode in effect.
struct AppState {
    RefreshMode refresh_mode = RefreshMode::none;
    std::uint64_t generation = 0;  // the choice that put refresh_mode in effect
    bool refreshing = false;       // its RefreshWorker keeps it up to date
};

// What a click on a feed item decided on the loop's thread, handed to the command
// that carries it out.
struct ModeChoice {
    RefreshMode requested = RefreshMode::none;  // the feed clicked
    RefreshMode mode = RefreshMode::none;       // what the click leads to: the feed, or none
    std::uint64_t generation = 0;               // the click's place among the choices
};

// The mode a choice of the feed `requested` leads to from `current`.
RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested);

// What the owner does with pictures: the app's WallpaperUpdater, or a script in tests.
struct FeedPictures {
    std::function<Status(Download, RefreshMode, const CancelCheck&)> update;
    std::function<Status(RefreshMode)> reapply;
    std::function<void()> forget;
};

// The one owner of the feed: the mode in effect, its RefreshWorker (the 600 s cycle), the
// catch-up rules and the re-apply after a desktop change. Everything that may lead to a
// picture is an event posted to it (a feed choice, the restore at start, a wake, a network
// that came up, a desktop change) or a time it set itself (the cycle, a settled network, an
// offline retry, a look at the clocks), and its one thread serves them in order, so the
// pictures are asked for one at a time and never for a feed no longer in effect. The thread
// runs only while a feed is in effect or an event waits. A newer choice is decided on the
// loop's thread and cancels the transfer in progress at once. No lock is held across an
// update, a re-apply or a menu change; the menu reads the state through state().
class FeedOwner {
public:
    struct Options {
        WorkerPause pause = REFRESH_INTERVAL;  // the cycle, its clock checks and the clocks
        CatchUpRules::Timing catch_up;
        // Unset: the app's WallpaperUpdater.
        std::optional<FeedPictures> pictures;
        // For tests of the dispatch: every event is served at once on the caller's thread,
        // and nothing timed happens.
        bool runs_inline_for_tests = false;
    };

    FeedOwner(TrayApp& app, RefreshMode start_mode, Options options);
    FeedOwner(const FeedOwner&) = delete;
    FeedOwner& operator=(const FeedOwner&) = delete;
    // Cancels the update in progress, drops what waits and waits for the thread to end.
    ~FeedOwner();

    // The loop's thread only: a click on the feed `requested`. Its outcome follows from the
    // choices before it; every update made for an earlier choice is cancelled from now on.
    ModeChoice choose(RefreshMode requested);

    // The events; callable from any thread, they return at once. Wakes, network events and
    // desktop changes that come while one of their kind still waits are answered by it.
    // The restore at start of the saved feed: one forced update, then its cycle, unless a
    // click came first.
    void restore(RefreshMode start_mode);
    void woke();
    void network_up();
    void desktop_changed();

    // Where the refresh-mode lane posts its commands (run on the owner's thread, in order
    // with the events); CommandLanes borrows it.
    OnDemandWorker& events() { return *events_; }

    // The owner's thread only (a command posted to events()): carries out a refresh-mode
    // choice. Stores and saves its mode, rebuilds the menu, and for a feed sets its picture
    // at once and starts its cycle, also when that update failed (the cycle and the offline
    // retries try again). Returns the update's outcome, or what stopped the choice earlier.
    Status apply_refresh_mode(const ModeChoice& choice);

    // What the menu shows; callable from any thread.
    AppState state() const;

private:
    void restore_refresh_mode(RefreshMode start_mode, std::uint64_t generation);
    // Puts `mode` in effect for the choice `generation`, with no cycle yet.
    void put_in_effect(RefreshMode mode, std::uint64_t generation);
    // Starts the cycle of the mode in effect.
    void start_refreshing(const platform::MachineClocks& now);
    // One update of the feed in effect, told to the rules and the cycle.
    Status update_feed(Download download);
    // An update asked for by a wake, the network, a retry or the cycle: logged as the worker's.
    void update_for_catch_up();
    void serve_wake();
    void serve_network_up();
    void serve_desktop_change();
    // Run when no event waits: the cycle, the rules and the clocks. How long until the next look.
    std::optional<std::chrono::milliseconds> look();
    CancelCheck cancel_check(std::uint64_t generation) const {
        return [this, generation] { return generation_.load() != generation; };
    }

    TrayApp& app_;
    FeedPictures pictures_;
    const WorkerPause pause_;
    const CatchUpRules::Timing catch_up_timing_;

    RefreshMode chosen_;  // the loop's thread's: what the clicks so far lead to
    std::atomic<std::uint64_t> generation_{0};

    mutable std::mutex state_mutex_;  // guards state_ alone, never held across a call
    AppState state_;

    // The owner's thread's alone.
    std::optional<RefreshWorker> worker_;
    CatchUpRules rules_;

    // Last: it ends first, while what its jobs use is still there.
    std::unique_ptr<OnDemandWorker> events_;
};

}  // namespace ombrel
