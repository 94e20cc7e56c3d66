#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "state/refresh_mode.h"
#include "wallpaper/refresh_worker.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

// The mode in effect and its worker: what a refresh-mode choice's command changes.
struct AppState {
    std::optional<RefreshWorker> worker;
    RefreshMode refresh_mode = RefreshMode::none;
    std::uint64_t generation = 0;  // the choice that put refresh_mode in effect
};

// What a click on a feed item decided on the loop's thread, handed to the command
// that carries it out on its lane.
struct ModeChoice {
    RefreshMode requested = RefreshMode::none;  // the feed clicked
    RefreshMode mode = RefreshMode::none;       // what the click leads to: the feed, or none
    std::uint64_t generation = 0;               // the click's place among the choices
};

// The one owner of the refresh mode. The loop's thread decides each click's outcome
// as it comes (choose), so a choice still waiting can be replaced by the next with the
// same end; the command lane carries it out (apply_refresh_mode) on `state`.
class RefreshModeChoice {
public:
    explicit RefreshModeChoice(RefreshMode start_mode) : chosen_(start_mode) { state.refresh_mode = start_mode; }
    RefreshModeChoice(const RefreshModeChoice&) = delete;
    RefreshModeChoice& operator=(const RefreshModeChoice&) = delete;

    // The loop's thread only. Choosing the feed the choices so far lead to switches
    // the refresh off. Every update made for an earlier choice is cancelled from now on.
    ModeChoice choose(RefreshMode requested);

    // The choice the updates of the running mode belong to.
    std::uint64_t generation() const { return generation_.load(); }
    // Says true once a newer choice than `generation` is made; callable from any thread.
    CancelCheck cancel_check(std::uint64_t generation) const {
        return [this, generation] { return generation_.load() != generation; };
    }

    // Every update of the chosen feed says here how it ended (the choice's own, the
    // restore, the worker's, a catch-up after a wake): an update for an older choice, or
    // one cancelled, says nothing. Callable from any thread.
    void note_update(std::uint64_t generation, const Status& outcome);
    // Whether the last update of the chosen feed failed for want of a network; false
    // before the chosen feed's first update.
    bool last_update_wanted_network() const;

    std::mutex mutex;  // guards `state`; the menu is rebuilt under it
    AppState state;

private:
    RefreshMode chosen_;  // the loop's thread's
    std::atomic<std::uint64_t> generation_{0};
    mutable std::mutex outcome_mutex_;  // a new choice and a late outcome do not cross
    bool last_wanted_network_ = false;
};

// The mode a choice of the feed `requested` leads to from `current`.
RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested);

}  // namespace ombrel
