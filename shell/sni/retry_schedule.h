#pragma once

#include <chrono>
#include <optional>

namespace ombrel::shell::sni {

// How soon the item registers again after the watcher dropped it. First a few
// quick tries, doubling from `first_delay`, at most `quick_tries` within `window`
// of the first; after those, one try every `slow` for as long as the watcher keeps
// dropping it, so a watcher that misbehaves for a while neither gets fed forever nor
// loses the icon for the rest of the session. A slow try that stays registered for
// `settle` brings the item back to the quick tries.
struct RetryPace {
    using Clock = std::chrono::steady_clock;
    Clock::duration first_delay = std::chrono::milliseconds(250);
    int quick_tries = 5;
    Clock::duration window = std::chrono::seconds(60);
    Clock::duration slow = std::chrono::seconds(45);
    // Hosts drop an item they cannot set up within a fraction of a second of its registration.
    Clock::duration settle = std::chrono::seconds(2);
};

// The quick tries of a RetryPace.
class RetrySchedule {
public:
    using Clock = RetryPace::Clock;

    explicit RetrySchedule(const RetryPace& pace = {}) : pace_(pace) {}

    // The delay before the next quick try at `now`, or nothing when they are spent;
    // a try asked for once the window has passed starts a new one.
    std::optional<Clock::duration> next_delay(Clock::time_point now);

    // Starts afresh (a new watcher, or the item is back).
    void reset() { tries_ = 0; }

private:
    RetryPace pace_;
    Clock::time_point window_start_{};
    int tries_ = 0;
};

}  // namespace ombrel::shell::sni
