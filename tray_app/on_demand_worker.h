#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace ombrel {

// Commands that may wait in a queue that clicks fill; beyond this, clicks are dropped.
inline constexpr std::size_t kWaitingCommandsBound = 16;

// Runs jobs one at a time, in the order they were posted, on a thread that exists only
// while there is work: it starts when a job is posted and ends once none waits and
// `when_idle` asks for nothing more. The one thread machine of the app: the feed's owner
// (its events and its timed looks) and the command lanes run on it. Its lock guards the
// queue alone and is never held while a job runs.
class OnDemandWorker {
public:
    // How a job meets a job of its kind (not 0) that still waits.
    enum class Collapse {
        none,          // both run
        replace_last,  // it takes the place of the last job waiting when that is of its kind
        merge,         // it is dropped while one of its kind waits anywhere: that one answers both
    };

    struct Options {
        // Jobs waiting beyond this many are refused (merged ones never are: one of a kind at most).
        std::size_t bound = std::numeric_limits<std::size_t>::max();
        // Run on the worker's thread whenever no job waits: how long to wait before asking again
        // (a job posted meanwhile runs first, and when_idle is asked again after it), or nothing
        // when nothing is due; the thread then ends.
        std::function<std::optional<std::chrono::milliseconds>()> when_idle;
        // For tests of what is posted: no thread; post() runs the job at once, when_idle never.
        bool runs_inline_for_tests = false;
    };

    explicit OnDemandWorker(Options options);
    OnDemandWorker(const OnDemandWorker&) = delete;
    OnDemandWorker& operator=(const OnDemandWorker&) = delete;
    // Drops what waits, lets a running job end and waits for the thread to go.
    ~OnDemandWorker();

    // Queues a job; callable from any thread. False when it is dropped: the queue is at
    // its bound, or no thread could be started.
    bool post(std::function<void()> job, int kind = 0, Collapse collapse = Collapse::none);

    // Whether post() would take a job of `kind` that replaces the last of its kind now, as
    // far as the bound goes. Only a post can fill the queue, so a caller that posts alone
    // may decide on this before it posts.
    bool has_room(int kind = 0) const;

private:
    struct Waiting {
        std::function<void()> job;
        int kind = 0;
    };
    // Shared with the thread, which is detached and may still be letting go of the
    // lock when the object goes.
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Waiting> waiting;
        std::function<std::optional<std::chrono::milliseconds>()> when_idle;
        std::optional<std::chrono::steady_clock::time_point> look_at;  // when when_idle is asked next
        bool ending = false;
        bool running = false;  // a thread serves the queue
    };

    static void run(const std::shared_ptr<Queue>& queue);
    // Starts the thread unless one runs; under the queue's lock. False when none could start.
    bool ensure_running();

    const Options options_;
    const std::shared_ptr<Queue> queue_;
};

}  // namespace ombrel
