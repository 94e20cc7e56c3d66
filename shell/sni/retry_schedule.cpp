#include "shell/sni/retry_schedule.h"

namespace ombrel::shell::sni {

std::optional<RetrySchedule::Clock::duration> RetrySchedule::next_delay(Clock::time_point now) {
    if (tries_ > 0 && now - window_start_ >= pace_.window) tries_ = 0;
    if (tries_ == 0) window_start_ = now;
    if (tries_ >= pace_.quick_tries) return std::nullopt;
    return pace_.first_delay * (1 << tries_++);
}

}  // namespace ombrel::shell::sni
