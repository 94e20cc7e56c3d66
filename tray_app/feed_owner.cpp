#include "tray_app/feed_owner.h"

#include <algorithm>
#include <utility>

#include "base/log.h"
#include "state/config_file.h"
#include "tray_app/tray_app.h"
#include "tray_app/tray_menu.h"

namespace ombrel {

namespace {

// The kinds of event that merge with one of their kind still waiting.
enum EventKind : int { kWake = 3, kNetworkUp = 4, kDesktopChange = 5 };

FeedPictures pictures_of(WallpaperUpdater& updater) {
    return {[&updater](Download download, RefreshMode mode, const CancelCheck& cancelled) {
                return updater.update_wallpaper(download, mode, cancelled);
            },
            [&updater](RefreshMode mode) { return updater.reapply_last_picture(mode); },
            [&updater] { updater.forget_last_picture(); }};
}

}  // namespace

RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested) {
    return current == requested ? RefreshMode::none : requested;
}

FeedOwner::FeedOwner(TrayApp& app, RefreshMode start_mode, Options options)
    : app_(app),
      pictures_(options.pictures ? std::move(*options.pictures) : pictures_of(app.wallpaper)),
      pause_(std::move(options.pause)),
      catch_up_timing_(std::move(options.catch_up)),
      chosen_(start_mode),
      rules_(catch_up_timing_) {
    state_.refresh_mode = start_mode;
    OnDemandWorker::Options worker;
    worker.bound = kWaitingCommandsBound;
    worker.runs_inline_for_tests = options.runs_inline_for_tests;
    if (!options.runs_inline_for_tests) worker.when_idle = [this] { return look(); };
    events_ = std::make_unique<OnDemandWorker>(std::move(worker));
}

FeedOwner::~FeedOwner() {
    ++generation_;  // the update in progress ends at once
    events_.reset();
}

ModeChoice FeedOwner::choose(RefreshMode requested) {
    chosen_ = mode_after_choice(chosen_, requested);
    return {requested, chosen_, ++generation_};
}

AppState FeedOwner::state() const {
    const std::lock_guard<std::mutex> lock(state_mutex_);
    return state_;
}

void FeedOwner::put_in_effect(RefreshMode mode, std::uint64_t generation) {
    worker_.reset();
    rules_ = CatchUpRules(catch_up_timing_);
    const std::lock_guard<std::mutex> lock(state_mutex_);
    state_ = {mode, generation, false};
}

void FeedOwner::start_refreshing(const platform::MachineClocks& now) {
    RefreshMode mode = RefreshMode::none;
    {
        const std::lock_guard<std::mutex> lock(state_mutex_);
        mode = state_.refresh_mode;
        state_.refreshing = mode != RefreshMode::none;
    }
    if (mode != RefreshMode::none) worker_.emplace(mode, pause_, now);
}

Status FeedOwner::update_feed(Download download) {
    const AppState in_effect = state();
    rules_.update_began();
    Status done = pictures_.update(download, in_effect.refresh_mode, cancel_check(in_effect.generation));
    const platform::MachineClocks now = pause_.read_clocks();
    rules_.update_ended(now, done);
    if (worker_ && !done.cancelled()) worker_->updated(now);
    return done;
}

void FeedOwner::update_for_catch_up() {
    const Status done = update_feed(Download::unless_stored);
    // A newer refresh-mode choice cancelled the update; its command follows.
    if (!done && !done.cancelled()) LOG_ERROR("Failed to update wallpaper: {}", done.error());
}

Status FeedOwner::apply_refresh_mode(const ModeChoice& choice) {
    const RefreshMode mode = choice.mode;
    const DataDirectory& data_directory = app_.wallpaper.config().data_directory;
    // Told once the update is over, so the notice claims only what holds.
    bool saved = false;
    const auto tell_unsaved = [&](const Status& updated) {
        if (saved) return;
        if (!data_directory.path())
            app_.notices.choice_not_saved(UnsavedChoice::no_home);
        else if (mode != RefreshMode::none && updated.ok())
            app_.notices.choice_not_saved(UnsavedChoice::picture_in_effect);
        else
            app_.notices.choice_not_saved(UnsavedChoice::this_run_only);
    };
    // Saved first, so a menu another lane rebuilds meanwhile never marks a mode not yet saved.
    // Logs its own outcome; a failed save does not stop the command.
    saved = save_config(data_directory, mode);
    if (saved) app_.notices.clear(NoticeReason::choice_not_saved);
    put_in_effect(mode, choice.generation);
    if (auto rebuilt = rebuild_tray_menu(app_); !rebuilt) {
        tell_unsaved(rebuilt);
        return rebuilt;
    }
    // What the desktop shows now is no longer a picture to put back after a desktop change.
    pictures_.forget();
    if (mode == RefreshMode::none) {
        tell_unsaved(Status{});
        return {};
    }
    // The cycle starts even when the update fails (offline, setter refused): the feed stays
    // selected, and its cycle and the offline retries are what try again.
    start_refreshing(pause_.read_clocks());
    Status updated = update_feed(Download::forced);
    if (updated.cancelled()) return updated;  // a newer choice's command follows
    tell_unsaved(updated);
    return updated;
}

void FeedOwner::restore(RefreshMode start_mode) {
    const std::uint64_t generation = generation_.load();
    if (!events_->post([this, start_mode, generation] { restore_refresh_mode(start_mode, generation); }))
        LOG_ERROR("Failed to restore wallpaper on startup: {}", "failed to spawn thread");
}

void FeedOwner::restore_refresh_mode(RefreshMode start_mode, std::uint64_t generation) {
    // A click came first: its choice is what holds, and no cycle of the saved feed starts.
    if (generation != generation_.load()) return;
    put_in_effect(start_mode, generation);
    start_refreshing(pause_.read_clocks());
    const Status restored = update_feed(Download::forced);
    if (restored.cancelled()) return;
    if (!restored) LOG_ERROR("Failed to restore wallpaper on startup: {}", restored.error());
    LOG_INFO("Restored refresh mode: {}", to_text(start_mode));
}

void FeedOwner::woke() {
    if (!events_->post([this] { serve_wake(); }, kWake, OnDemandWorker::Collapse::merge))
        LOG_ERROR("Failed to update wallpaper: {}", "failed to spawn thread");
}

void FeedOwner::network_up() {
    if (!events_->post([this] { serve_network_up(); }, kNetworkUp, OnDemandWorker::Collapse::merge))
        LOG_ERROR("Failed to update wallpaper: {}", "failed to spawn thread");
}

void FeedOwner::desktop_changed() {
    if (!events_->post([this] { serve_desktop_change(); }, kDesktopChange, OnDemandWorker::Collapse::merge))
        LOG_ERROR("Failed to set the wallpaper again after a desktop change: {}", "failed to spawn thread");
}

void FeedOwner::serve_wake() {
    if (!worker_) return;  // nothing with the refresh off
    if (rules_.wake(pause_.read_clocks())) update_for_catch_up();
}

void FeedOwner::serve_network_up() {
    if (worker_) rules_.network_up(pause_.read_clocks());
}

void FeedOwner::serve_desktop_change() {
    const RefreshMode mode = state().refresh_mode;
    if (mode == RefreshMode::none) return;
    if (auto done = pictures_.reapply(mode); !done)
        LOG_ERROR("Failed to set the wallpaper again after a desktop change: {}", done.error());
}

std::optional<std::chrono::milliseconds> FeedOwner::look() {
    if (!worker_) return std::nullopt;
    platform::MachineClocks now = pause_.read_clocks();
    // Resume notices are not always delivered: a sleep the clocks show is a wake too.
    const bool woke = worker_->slept_since_last_look(now) && rules_.wake(now);
    if (woke || rules_.due(now) || worker_->due(now)) {
        update_for_catch_up();
        if (!worker_) return std::nullopt;
        now = pause_.read_clocks();
        static_cast<void>(worker_->slept_since_last_look(now));  // the update's own time is no sleep
    }
    std::chrono::milliseconds wait = worker_->wait(now);
    if (const auto rules = rules_.next_due_in(now))
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*rules));
    return wait;
}

}  // namespace ombrel
