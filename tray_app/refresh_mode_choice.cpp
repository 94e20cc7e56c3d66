#include "tray_app/refresh_mode_choice.h"

namespace ombrel {

RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested) {
    return current == requested ? RefreshMode::none : requested;
}

ModeChoice RefreshModeChoice::choose(RefreshMode requested) {
    chosen_ = mode_after_choice(chosen_, requested);
    const std::lock_guard<std::mutex> lock(outcome_mutex_);
    last_wanted_network_ = false;  // the new choice's feed has not been asked for yet
    return {requested, chosen_, ++generation_};
}

void RefreshModeChoice::note_update(std::uint64_t generation, const Status& outcome) {
    if (outcome.cancelled()) return;
    const std::lock_guard<std::mutex> lock(outcome_mutex_);
    if (generation != generation_.load()) return;
    last_wanted_network_ = outcome.no_network();
}

bool RefreshModeChoice::last_update_wanted_network() const {
    const std::lock_guard<std::mutex> lock(outcome_mutex_);
    return last_wanted_network_;
}

}  // namespace ombrel
