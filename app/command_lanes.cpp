#include "app/command_lanes.h"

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
