#include "tray_app/command_lanes.h"

#include <atomic>
#include <utility>

namespace ombrel {

std::unique_ptr<CommandLanes> CommandLanes::make(OnDemandWorker& refresh_mode, bool runs_inline) {
    auto lanes = std::make_unique<CommandLanes>();
    lanes->refresh_mode = &refresh_mode;
    for (auto* lane : {&lanes->settings, &lanes->website}) {
        OnDemandWorker::Options options;
        options.bound = kBound;
        options.runs_inline_for_tests = runs_inline;
        *lane = std::make_unique<OnDemandWorker>(std::move(options));
    }
    return lanes;
}

std::unique_ptr<CommandLanes> CommandLanes::start(OnDemandWorker& refresh_mode) { return make(refresh_mode, false); }

std::unique_ptr<CommandLanes> CommandLanes::inline_for_tests(OnDemandWorker& refresh_mode) {
    return make(refresh_mode, true);
}

int CommandLanes::collapsing_kind(Lane lane) {
    switch (lane) {
        case Lane::refresh_mode: return 1;
        case Lane::website: return 2;
        default: return 0;
    }
}

OnDemandWorker* CommandLanes::lane_of(Lane lane) const {
    switch (lane) {
        case Lane::refresh_mode: return refresh_mode;
        case Lane::settings: return settings.get();
        case Lane::website: return website.get();
        case Lane::loop_thread: break;
    }
    return nullptr;
}

bool CommandLanes::post(Lane lane, std::function<void()> command) {
    OnDemandWorker* worker = lane_of(lane);
    if (worker == nullptr) {
        after_all(std::move(command));
        return true;
    }
    const int kind = collapsing_kind(lane);
    return worker->post(std::move(command), kind,
                        kind != 0 ? OnDemandWorker::Collapse::replace_last : OnDemandWorker::Collapse::none);
}

bool CommandLanes::has_room(Lane lane) const {
    const OnDemandWorker* worker = lane_of(lane);
    return worker == nullptr || worker->has_room(collapsing_kind(lane));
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
    for (OnDemandWorker* lane : {refresh_mode, website.get(), settings.get()}) {
        if (!lane->post([countdown] { countdown->pass(); })) countdown->pass();
    }
}

}  // namespace ombrel
