#include "tray_app/feed_catch_up.h"

#include <system_error>
#include <thread>
#include <utility>

#include "base/log.h"
#include "platform/this_process.h"

namespace ombrel {

FeedCatchUp::FeedCatchUp(std::function<void()> update_chosen_feed, std::function<bool()> last_update_wanted_network,
                         std::chrono::milliseconds network_settle)
    : update_chosen_feed_(std::move(update_chosen_feed)),
      last_update_wanted_network_(std::move(last_update_wanted_network)),
      rules_(network_settle) {}

FeedCatchUp::~FeedCatchUp() {
    std::unique_lock<std::mutex> lock(mutex_);
    ending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !running_; });
}

void FeedCatchUp::woke() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!rules_.wake(CatchUpRules::Clock::now())) return;
    wake_due_ = true;
    ensure_running();
}

void FeedCatchUp::network_up() {
    const std::lock_guard<std::mutex> lock(mutex_);
    rules_.network_up(CatchUpRules::Clock::now());
    ensure_running();
}

void FeedCatchUp::ensure_running() {
    changed_.notify_all();
    if (running_ || ending_) return;
    try {
        platform::start_thread([this] { run(); }).detach();
        running_ = true;
    } catch (const std::system_error& error) {
        // The worker's next cycle catches up instead.
        wake_due_ = false;
        LOG_ERROR("Failed to update wallpaper: {}", error.what());
    }
}

void FeedCatchUp::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (ending_) break;
        bool update = std::exchange(wake_due_, false);
        if (!update) {
            const auto settles_at = rules_.network_settles_at();
            if (!settles_at) break;
            // A later event moves the time on, and a wake cuts the wait short.
            if (changed_.wait_until(lock, *settles_at,
                                    [&] { return ending_ || wake_due_ || rules_.network_settles_at() != settles_at; }))
                continue;
            // Asked once settled: an update that ended meanwhile has the last word.
            const bool wanted_network = last_update_wanted_network_();
            update = rules_.network_settled(CatchUpRules::Clock::now(), wanted_network);
        }
        if (!update) continue;
        lock.unlock();
        update_chosen_feed_();
        lock.lock();
    }
    running_ = false;
    changed_.notify_all();
}

}  // namespace ombrel
