#include "tray_app/catch_up_rules.h"

namespace ombrel {

bool CatchUpRules::wake(Clock::time_point now) {
    if (last_wake_update_ && now - *last_wake_update_ < kWakeSpacing) return false;
    last_wake_update_ = now;
    return true;
}

void CatchUpRules::network_up(Clock::time_point now) { settles_at_ = now + settle_; }

bool CatchUpRules::network_settled(Clock::time_point now, bool last_update_wanted_network) {
    if (!settles_at_ || now < *settles_at_) return false;
    settles_at_.reset();
    return last_update_wanted_network;
}

}  // namespace ombrel
