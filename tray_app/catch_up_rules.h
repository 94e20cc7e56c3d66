#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/host_system.h"

namespace ombrel {

// When the chosen feed is brought up to date between its cycles: after a wake from sleep,
// when the network came back, and again and again while the network is missing. Plain
// state: the caller reads the machine's clocks and says what they read, so the rules run
// the same on every system and in the tests. Every time is the time that has passed,
// sleep included (MachineClocks::passed): a night asleep counts as the night it was.
class CatchUpRules {
public:
    struct Timing {
        // A machine that wakes again and again (a lid opened and shut) asks at most this often.
        std::chrono::milliseconds wake_spacing = std::chrono::seconds(60);
        // A network comes up in a burst of events (links, addresses, routes, states): the
        // update waits until none came for this long.
        std::chrono::milliseconds network_settle = std::chrono::seconds(2);
        // After an update failed for want of a network, the next ones come after these pauses,
        // then only with the feed's cycle.
        std::vector<std::chrono::milliseconds> offline_retries = {std::chrono::seconds(15), std::chrono::seconds(30),
                                                                  std::chrono::seconds(60), std::chrono::seconds(120),
                                                                  std::chrono::seconds(240)};
    };

    CatchUpRules() : CatchUpRules(Timing{}) {}
    explicit CatchUpRules(Timing timing) : timing_(std::move(timing)) {}

    // A wake at `now`: true when it updates the chosen feed at once, which it does unless
    // a wake did within the last wake_spacing.
    bool wake(const platform::MachineClocks& now);

    // The network came up at `now`; the settle time starts again.
    void network_up(const platform::MachineClocks& now);

    // An update of the chosen feed began; it ended at `now` with `outcome`. A failure for want
    // of a network starts (or goes on with) the offline retries; any other end stops them. A
    // cancelled update says nothing.
    void update_began();
    void update_ended(const platform::MachineClocks& now, const Status& outcome);

    // Looked at from `now`: true when the chosen feed is to be updated now, for a network that
    // came back (settled, and the last update failed for want of one) or an offline retry
    // that came due. Never while an update runs: the network events wait for its outcome.
    // Settled events are used up: a network that comes back while the feed is up to date
    // changes nothing.
    bool due(const platform::MachineClocks& now);

    // How long from `now` until the rules may have something due; nothing while none waits.
    std::optional<std::chrono::nanoseconds> next_due_in(const platform::MachineClocks& now) const;

private:
    Timing timing_;
    std::optional<std::chrono::nanoseconds> last_wake_update_;
    std::optional<std::chrono::nanoseconds> settles_at_;
    std::optional<std::chrono::nanoseconds> retry_at_;
    std::size_t retries_made_ = 0;
    bool last_wanted_network_ = false;  // the chosen feed's last update failed for want of a network
    bool updating_ = false;
};

}  // namespace ombrel
