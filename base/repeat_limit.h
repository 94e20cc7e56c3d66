#pragma once

#include <chrono>
#include <mutex>
#include <string_view>

namespace ombrel {

// Lets one warning of a kind through a period (a minute), so a peer that keeps
// causing it cannot flood the log, and counts the ones it holds back.
class RepeatLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kPeriod = std::chrono::minutes(1);

    explicit RepeatLimit(Clock::duration period = kPeriod) : period_(period) {}

    // True when a line may be written at `now`; then `left_out` is the number
    // held back since the last one written. Callable from any thread.
    bool admit(Clock::time_point now, unsigned long& left_out);

private:
    const Clock::duration period_;
    std::mutex mutex_;
    bool written_ = false;
    Clock::time_point last_written_{};
    unsigned long held_back_ = 0;
};

// The text of the line that follows a warning written after others of its kind were held back.
inline constexpr const char* kLeftOutWarning =
    "Left out {} more warnings like the one before since it was last written";

// Writes the WARN line `message` as `limit` allows; when earlier ones were
// held back, a second line says how many.
void warn_within(RepeatLimit& limit, std::string_view message);

}  // namespace ombrel
