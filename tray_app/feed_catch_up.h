#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "tray_app/catch_up_rules.h"

namespace ombrel {

// Brings the chosen feed up to date when the machine wakes from sleep or the network
// comes back (CatchUpRules), as the refresh worker would at its next cycle. The events
// come from any thread and return at once; the update runs on a thread of its own that
// exists only while one is due, so neither the loop nor an event source ever waits for
// a download. Events during an update make at most one more.
class FeedCatchUp {
public:
    // `update_chosen_feed`: one update of the feed in effect, not forced (nothing with the
    // refresh off). `last_update_wanted_network`: whether the last update of the chosen
    // feed failed for want of a network.
    FeedCatchUp(std::function<void()> update_chosen_feed, std::function<bool()> last_update_wanted_network,
                std::chrono::milliseconds network_settle = CatchUpRules::kNetworkSettle);
    FeedCatchUp(const FeedCatchUp&) = delete;
    FeedCatchUp& operator=(const FeedCatchUp&) = delete;
    // Drops what still waits and waits for a running update.
    ~FeedCatchUp();

    void woke();
    void network_up();

private:
    // Starts the thread unless it runs; under mutex_.
    void ensure_running();
    void run();

    std::function<void()> update_chosen_feed_;
    std::function<bool()> last_update_wanted_network_;
    std::mutex mutex_;
    std::condition_variable changed_;
    CatchUpRules rules_;
    bool wake_due_ = false;  // a wake asked for an update that has not started yet
    bool running_ = false;   // the thread runs
    bool ending_ = false;
};

}  // namespace ombrel
