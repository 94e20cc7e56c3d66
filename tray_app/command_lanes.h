#pragma once

#include <functional>
#include <memory>

#include "tray_app/on_demand_worker.h"

namespace ombrel {

// Where a chosen item's command runs. Each lane keeps its commands in order; the lanes
// let a click that downloads nothing go ahead of a download.
enum class Lane {
    // Refresh-mode choices: the feed owner's events, served in order with the restore at
    // start and the system's events; a newer choice replaces one still waiting.
    refresh_mode,
    // 开机自启动.
    settings,
    // 打开Ombrel壁纸网站, whose opener may hang; a click replaces one still waiting.
    website,
    // At once on the loop's thread, whatever command runs; a shell whose input is a
    // script (Backend::quit_waits_for_commands) runs it after every queued command.
    loop_thread,
};

// The queues menu commands wait in. Refresh-mode choices go to the feed's owner, whose
// thread downloads; 开机自启动 never waits behind a download, nor behind an opener of
// the website that hangs, which has a lane of its own too. Each lane keeps its commands
// in order and has a thread only while it has work.
struct CommandLanes {
    // Commands that may wait in a lane; beyond this, clicks are dropped.
    static constexpr std::size_t kBound = kWaitingCommandsBound;

    // `refresh_mode`: the feed owner's events (FeedOwner::events()), which outlive the lanes.
    static std::unique_ptr<CommandLanes> start(OnDemandWorker& refresh_mode);
    // For tests of the dispatch: the two small lanes run their commands at once on the
    // caller's thread (the owner's events are inline when the owner was made so).
    static std::unique_ptr<CommandLanes> inline_for_tests(OnDemandWorker& refresh_mode);

    // Queues `command` in `lane`; Lane::loop_thread means after everything posted
    // before it (after_all). False when the lane dropped it.
    bool post(Lane lane, std::function<void()> command);
    // Whether post() would take a command for `lane` now.
    bool has_room(Lane lane) const;

    // Runs `action` on one of the lanes' threads once everything posted to any
    // lane before it has run.
    void after_all(std::function<void()> action);

    OnDemandWorker* refresh_mode = nullptr;    // refresh-mode choices, with the feed's events
    std::unique_ptr<OnDemandWorker> settings;  // 开机自启动, and what waits for every lane
    std::unique_ptr<OnDemandWorker> website;   // 打开Ombrel壁纸网站

private:
    // The kinds of command that collapse: a newer one replaces one still waiting.
    static int collapsing_kind(Lane lane);
    OnDemandWorker* lane_of(Lane lane) const;
    static std::unique_ptr<CommandLanes> make(OnDemandWorker& refresh_mode, bool runs_inline);
};

}  // namespace ombrel
