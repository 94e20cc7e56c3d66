#pragma once

#include <chrono>
#include <optional>

namespace ombrel::shell::sni {

// When to register the item again after the watcher dropped it: the first time
// after 250 ms, each next time after twice as long, at most 5 times within a
// minute of the first. A watcher that keeps dropping the item is not fed forever.
class RetrySchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr int kMaxTries = 5;
    static constexpr std::chrono::seconds kWindow{60};

    // The delay before the next try at `now`, or nothing when the bound is
    // reached; a try asked for once the minute has passed starts a new one.
    std::optional<Clock::duration> next_delay(Clock::time_point now);

    // Starts afresh (a new watcher).
    void reset() { tries_ = 0; }

private:
    Clock::time_point window_start_{};
    int tries_ = 0;
};

}  // namespace ombrel::shell::sni
