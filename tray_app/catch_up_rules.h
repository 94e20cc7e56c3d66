#pragma once

#include <chrono>
#include <optional>

namespace ombrel {

// When a wake from sleep or a network that came back updates the chosen feed. Plain
// state: the caller says what time it is, so the rules run the same on every system.
class CatchUpRules {
public:
    using Clock = std::chrono::steady_clock;
    // A machine that wakes again and again (a lid opened and shut) asks at most this often.
    static constexpr std::chrono::seconds kWakeSpacing{60};
    // A network comes up in a burst of events (links, addresses, routes, states): the
    // update waits until none came for this long.
    static constexpr std::chrono::milliseconds kNetworkSettle{2000};

    explicit CatchUpRules(std::chrono::milliseconds network_settle = kNetworkSettle) : settle_(network_settle) {}

    // A wake at `now`: true when it updates the chosen feed at once, which it does
    // unless a wake did within the last kWakeSpacing.
    bool wake(Clock::time_point now);

    // The network came up at `now`; the settle time starts again.
    void network_up(Clock::time_point now);
    // When the network events so far will have settled; nothing while none waits.
    std::optional<Clock::time_point> network_settles_at() const { return settles_at_; }
    // Looked at from `now`: true when the network events have settled and the last update of
    // the chosen feed failed for want of a network. Settled events are used up either way:
    // a network that comes back while the feed is up to date changes nothing.
    bool network_settled(Clock::time_point now, bool last_update_wanted_network);

private:
    std::chrono::milliseconds settle_;
    std::optional<Clock::time_point> last_wake_update_;
    std::optional<Clock::time_point> settles_at_;
};

}  // namespace ombrel
