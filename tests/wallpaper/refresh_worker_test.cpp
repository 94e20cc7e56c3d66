#include "wallpaper/refresh_worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts update calls; shared with the worker thread, which may outlive the test body.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<Clock::time_point, RefreshMode>> calls;
    std::string error;  // returned as the update's error when not empty
    bool hold = false;  // keeps an update running until released
    bool in_update = false;

    std::function<Status(RefreshMode)> update_fn(const std::shared_ptr<Recorder>& self) {
        return [self](RefreshMode feed) -> Status {
            std::unique_lock lock(self->mutex);
            self->calls.emplace_back(Clock::now(), feed);
            self->in_update = true;
            self->changed.notify_all();
            self->changed.wait(lock, [&] { return !self->hold; });
            self->in_update = false;
            if (!self->error.empty()) return make_error(self->error);
            return {};
        };
    }

    bool wait_for_calls(size_t count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return calls.size() >= count; });
    }

    size_t call_count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

class RefreshWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(RefreshWorkerTest, FirstUpdateComesOneIntervalAfterStartThenEveryInterval) {
    const auto started = Clock::now();
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 300ms, recorder->update_fn(recorder)).value();

    ASSERT_TRUE(recorder->wait_for_calls(2));
    worker.stop();
    std::lock_guard lock(recorder->mutex);
    EXPECT_GE(recorder->calls[0].first - started, 300ms);
    EXPECT_GE(recorder->calls[1].first - recorder->calls[0].first, 300ms);
    EXPECT_EQ(recorder->calls[0].second, RefreshMode::global);
    EXPECT_EQ(recorder->calls[1].second, RefreshMode::global);
}

// A stopped worker is woken, not left to sleep out its pause: its thread has
// ended when stop() returns, within a moment, without an update.
TEST_F(RefreshWorkerTest, StoppingASleepingWorkerEndsItAtOnceWithoutAnUpdate) {
    // The update function goes with the thread: once its token is gone, the thread has ended.
    auto token = std::make_shared<int>();
    const std::weak_ptr<int> thread_alive = token;
    auto update = [token = std::move(token), update = recorder->update_fn(recorder)](RefreshMode mode) {
        return update(mode);
    };
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::china, 600s, std::move(update)).value();
    std::this_thread::sleep_for(50ms);
    const auto stopping = Clock::now();
    worker.stop();
    EXPECT_LT(Clock::now() - stopping, 100ms);
    EXPECT_TRUE(thread_alive.expired());
    EXPECT_EQ(recorder->call_count(), 0u);
}

TEST_F(RefreshWorkerTest, StoppedDuringAFailingUpdateLogsItAndEndsWithoutAnotherPause) {
    recorder->hold = true;
    recorder->error = "service unreachable";
    // A long pause: ending "right after the update" must not wait for another one.
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::china, 1500ms, recorder->update_fn(recorder)).value();
    ASSERT_TRUE(recorder->wait_for_calls(1));

    testing::CapturedStderr captured;
    // stop() waits for the update, which the test holds until it lets go.
    auto stopped = std::async(std::launch::async, [&] { worker.stop(); });
    EXPECT_EQ(stopped.wait_for(200ms), std::future_status::timeout) << "stop() must wait for the running update";
    const auto released = Clock::now();
    {
        std::lock_guard lock(recorder->mutex);
        recorder->hold = false;
    }
    recorder->changed.notify_all();
    stopped.get();
    EXPECT_LT(Clock::now() - released, 1000ms);
    EXPECT_EQ(recorder->call_count(), 1u);
    EXPECT_EQ(captured.text(), "ERROR - Failed to update wallpaper: service unreachable\n");
}

TEST_F(RefreshWorkerTest, UpdateErrorIsLoggedAndTheLoopGoesOn) {
    recorder->error = "boom";
    testing::CapturedStderr captured;
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 100ms, recorder->update_fn(recorder)).value();
    ASSERT_TRUE(recorder->wait_for_calls(2));
    worker.stop();

    std::string expected;
    for (size_t i = 0; i < recorder->call_count(); ++i) expected += "ERROR - Failed to update wallpaper: boom\n";
    EXPECT_EQ(captured.text(), expected);
}

// Cancelled by a newer feed choice: the worker is about to be stopped, nothing to report.
TEST_F(RefreshWorkerTest, ACancelledUpdateIsNotReported) {
    testing::CapturedStderr captured;
    auto cancelled_update = [self = recorder, update = recorder->update_fn(recorder)](RefreshMode mode) -> Status {
        static_cast<void>(update(mode));
        return make_cancelled("cancelled");
    };
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 50ms, cancelled_update).value();
    ASSERT_TRUE(recorder->wait_for_calls(2));
    worker.stop();
    EXPECT_EQ(captured.text(), "");
}

// Replacing the stored worker stops the old one: one worker thread at most,
// however quickly the feed changes, and none of the replaced ones updates.
TEST_F(RefreshWorkerTest, QuickFeedChangesLeaveOneWorkerThreadAndNoStaleUpdates) {
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::vector<std::weak_ptr<Recorder>> alive;
    RefreshWorker slot;  // as the application state holds it
    // Counted once the first worker runs: a sanitizer's runtime may start a thread of its own with it.
    int with_one_worker = 0;
    for (int i = 0; i < 200; ++i) {
        const RefreshMode feed = i % 2 == 0 ? RefreshMode::china : RefreshMode::global;
        recorders.push_back(std::make_shared<Recorder>());
        alive.push_back(recorders.back());
        slot = spawn_refresh_worker(feed, 100ms, recorders.back()->update_fn(recorders.back())).value();
        if (i == 0) with_one_worker = testing::thread_count();
        EXPECT_EQ(testing::thread_count_within(with_one_worker), with_one_worker) << "one worker thread";
    }
    for (std::size_t i = 0; i + 1 < recorders.size(); ++i) EXPECT_EQ(recorders[i]->call_count(), 0u);

    ASSERT_TRUE(recorders.back()->wait_for_calls(1));
    slot.stop();
    EXPECT_EQ(recorders.back()->calls[0].second, RefreshMode::global);
    EXPECT_EQ(testing::thread_count_within(with_one_worker - 1), with_one_worker - 1);
}

extern "C" void ignore_signal(int) {}

TEST_F(RefreshWorkerTest, SignalsDoNotCutThePauseShort) {
    struct sigaction handler {
    }, saved{};
    handler.sa_handler = ignore_signal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = 0;  // no SA_RESTART: the sleep really is interrupted
    ASSERT_EQ(sigaction(SIGUSR1, &handler, &saved), 0);

    const auto started = Clock::now();
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 500ms, recorder->update_fn(recorder)).value();
    const pthread_t thread = worker.thread_for_tests();
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(50ms);
        pthread_kill(thread, SIGUSR1);
    }
    ASSERT_TRUE(recorder->wait_for_calls(1));
    worker.stop();
    EXPECT_GE(recorder->calls[0].first - started, 500ms);
    sigaction(SIGUSR1, &saved, nullptr);
}

// Clocks on which the machine sleeps `asleep` once, after `awake_reads` readings.
std::function<platform::MachineClocks()> clocks_with_one_sleep(int awake_reads, std::chrono::seconds asleep) {
    auto reads = std::make_shared<std::atomic<int>>(0);
    return [reads, awake_reads, asleep] {
        platform::MachineClocks now = platform::read_machine_clocks();
        if (reads->fetch_add(1) >= awake_reads) now.passed += asleep;
        return now;
    };
}

TEST_F(RefreshWorkerTest, APauseTheMachineSleptThroughEndsAtTheNextClockCheck) {
    struct Case {
        const char* name;
        std::chrono::seconds asleep;
        bool has_woke;  // the caller updates for a wake
    };
    for (const Case c :
         {Case{"slept, told", 40s, true}, Case{"slept, updates itself", 40s, false}, Case{"a short nap", 5s, true}}) {
        SCOPED_TRACE(c.name);
        auto updates = std::make_shared<Recorder>();
        auto wakes = std::make_shared<std::atomic<int>>(0);
        WorkerPause pause(1h);
        pause.clock_check = 20ms;
        pause.read_clocks = clocks_with_one_sleep(3, c.asleep);
        std::function<void()> woke;
        if (c.has_woke) woke = [wakes] { ++*wakes; };
        RefreshWorker worker =
            spawn_refresh_worker(RefreshMode::china, pause, updates->update_fn(updates), woke).value();
        const bool slept = c.asleep >= WorkerPause::kSleepAfterWhichToCatchUp;
        if (slept && !c.has_woke) {
            EXPECT_TRUE(updates->wait_for_calls(1, 5s));
        } else {
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(updates->call_count(), 0u);
        }
        worker.stop();
        EXPECT_EQ(*wakes, slept && c.has_woke ? 1 : 0);
    }
}

}  // namespace
}  // namespace ombrel
