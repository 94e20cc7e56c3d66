#include "tray_app/catch_up_rules.h"

#include <algorithm>

namespace ombrel {

bool CatchUpRules::wake(const platform::MachineClocks& now) {
    if (last_wake_update_ && now.passed - *last_wake_update_ < timing_.wake_spacing) return false;
    last_wake_update_ = now.passed;
    return true;
}

void CatchUpRules::network_up(const platform::MachineClocks& now) { settles_at_ = now.passed + timing_.network_settle; }

void CatchUpRules::update_began() { updating_ = true; }

void CatchUpRules::update_ended(const platform::MachineClocks& now, const Status& outcome) {
    updating_ = false;
    if (outcome.cancelled()) return;
    last_wanted_network_ = outcome.no_network();
    if (!last_wanted_network_) {
        retries_made_ = 0;
        retry_at_.reset();
        return;
    }
    if (retries_made_ < timing_.offline_retries.size())
        retry_at_ = now.passed + timing_.offline_retries[retries_made_++];
    else
        retry_at_.reset();  // back to the cycle's rhythm
}

bool CatchUpRules::due(const platform::MachineClocks& now) {
    if (updating_) return false;
    bool update = false;
    if (settles_at_ && now.passed >= *settles_at_) {
        settles_at_.reset();
        update = last_wanted_network_;
    }
    if (retry_at_ && now.passed >= *retry_at_) {
        retry_at_.reset();
        update = true;
    }
    return update;
}

std::optional<std::chrono::nanoseconds> CatchUpRules::next_due_in(const platform::MachineClocks& now) const {
    std::optional<std::chrono::nanoseconds> next;
    for (const auto& at : {settles_at_, retry_at_}) {
        if (!at) continue;
        const auto in = std::max(std::chrono::nanoseconds(0), *at - now.passed);
        if (!next || in < *next) next = in;
    }
    return next;
}

}  // namespace ombrel
