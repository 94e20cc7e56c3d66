#include "tray_app/command_lanes.h"

#include <atomic>
#include <utility>

namespace ombrel {

Result<std::unique_ptr<CommandLanes>> CommandLanes::start() {
    auto lanes = std::make_unique<CommandLanes>();
    // Choices collapse to the newest, so the bound only tells on what waits for every lane.
    auto refresh_mode = CommandThread::start({.bound = kBound, .keeps_thread = true});
    if (!refresh_mode) return refresh_mode.error_record();
    lanes->refresh_mode = std::move(refresh_mode).value();
    for (auto* lane : {&lanes->settings, &lanes->website}) {
        auto started = CommandThread::start({.bound = kBound, .keeps_thread = false});
        if (!started) return started.error_record();
        *lane = std::move(started).value();
    }
    return lanes;
}

std::unique_ptr<CommandLanes> CommandLanes::inline_for_tests() {
    auto lanes = std::make_unique<CommandLanes>();
    for (auto* lane : {&lanes->refresh_mode, &lanes->settings, &lanes->website})
        *lane = std::move(CommandThread::start({.runs_inline_for_tests = true})).value();
    return lanes;
}

int CommandLanes::collapsing_kind(Lane lane) {
    switch (lane) {
        case Lane::refresh_mode: return 1;
        case Lane::website: return 2;
        default: return 0;
    }
}

CommandThread* CommandLanes::thread_of(Lane lane) const {
    switch (lane) {
        case Lane::refresh_mode: return refresh_mode.get();
        case Lane::settings: return settings.get();
        case Lane::website: return website.get();
        case Lane::loop_thread: break;
    }
    return nullptr;
}

bool CommandLanes::post(Lane lane, std::function<void()> command) {
    CommandThread* thread = thread_of(lane);
    if (thread == nullptr) {
        after_all(std::move(command));
        return true;
    }
    return thread->post(std::move(command), collapsing_kind(lane));
}

bool CommandLanes::has_room(Lane lane) const {
    const CommandThread* thread = thread_of(lane);
    return thread == nullptr || thread->has_room(collapsing_kind(lane));
}

void CommandLanes::after_all(std::function<void()> action) {
    // One marker per lane; the last to run runs the action. A marker a full lane
    // refuses counts as run: what waits there is then left to run after.
    struct Countdown {
        std::atomic<int> left{3};
        std::function<void()> action;
        void pass() {
            if (left.fetch_sub(1) == 1) action();
        }
    };
    auto countdown = std::make_shared<Countdown>();
    countdown->action = std::move(action);
    for (CommandThread* lane : {refresh_mode.get(), website.get(), settings.get()}) {
        if (!lane->post([countdown] { countdown->pass(); })) countdown->pass();
    }
}

}  // namespace ombrel
