#include "base/repeat_limit.h"

#include "base/log.h"

namespace ombrel {

bool RepeatLimit::admit(Clock::time_point now, unsigned long& left_out) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (written_ && now - last_written_ < period_) {
        ++held_back_;
        return false;
    }
    written_ = true;
    last_written_ = now;
    left_out = held_back_;
    held_back_ = 0;
    return true;
}

void warn_within(RepeatLimit& limit, std::string_view message) {
    unsigned long left_out = 0;
    if (!log::enabled(log::Level::Warn) || !limit.admit(RepeatLimit::Clock::now(), left_out)) return;
    log::write_record(log::Level::Warn, message);
    if (left_out > 0) LOG_WARN(kLeftOutWarning, left_out);
}

}  // namespace ombrel
