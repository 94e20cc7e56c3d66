#include "wallpaper/refresh_worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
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

// The worker thread holds the other reference to its flag; it drops it when it ends.
bool wait_for_thread_end(const std::shared_ptr<std::atomic<bool>>& flag, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    while (flag.use_count() > 1) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class RefreshWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(RefreshWorkerTest, FirstUpdateComesOneIntervalAfterStartThenEveryInterval) {
    const auto started = Clock::now();
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 300ms, recorder->update_fn(recorder));
    ASSERT_TRUE(worker.running && worker.running->load());

    ASSERT_TRUE(recorder->wait_for_calls(2));
    worker.stop();
    std::lock_guard lock(recorder->mutex);
    EXPECT_GE(recorder->calls[0].first - started, 300ms);
    EXPECT_GE(recorder->calls[1].first - recorder->calls[0].first, 300ms);
    EXPECT_EQ(recorder->calls[0].second, RefreshMode::global);
    EXPECT_EQ(recorder->calls[1].second, RefreshMode::global);
}

TEST_F(RefreshWorkerTest, StoppedWhileSleepingEndsAtThePauseEndWithoutUpdating) {
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::china, 400ms, recorder->update_fn(recorder));
    const auto flag = worker.running;
    std::this_thread::sleep_for(50ms);
    worker.stop();
    EXPECT_FALSE(flag->load());
    EXPECT_FALSE(worker.running);
    EXPECT_FALSE(worker.handle.joinable());

    ASSERT_TRUE(wait_for_thread_end(flag));
    EXPECT_EQ(recorder->call_count(), 0u);
}

TEST_F(RefreshWorkerTest, StoppedDuringAFailingUpdateLogsItAndEndsWithoutAnotherPause) {
    recorder->hold = true;
    recorder->error = "service unreachable";
    // A long pause: ending "right after the update" must not wait for another one.
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::china, 1500ms, recorder->update_fn(recorder));
    const auto flag = worker.running;
    ASSERT_TRUE(recorder->wait_for_calls(1));

    testing::CapturedStderr captured;
    worker.stop();
    const auto released = Clock::now();
    {
        std::lock_guard lock(recorder->mutex);
        recorder->hold = false;
    }
    recorder->changed.notify_all();
    ASSERT_TRUE(wait_for_thread_end(flag));
    EXPECT_LT(Clock::now() - released, 1000ms);
    EXPECT_EQ(recorder->call_count(), 1u);
    EXPECT_EQ(captured.text(), "ERROR - Failed to update wallpaper: service unreachable\n");
}

TEST_F(RefreshWorkerTest, UpdateErrorIsLoggedAndTheLoopGoesOn) {
    recorder->error = "boom";
    testing::CapturedStderr captured;
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 100ms, recorder->update_fn(recorder));
    const auto flag = worker.running;
    ASSERT_TRUE(recorder->wait_for_calls(2));
    worker.stop();
    ASSERT_TRUE(wait_for_thread_end(flag));

    std::string expected;
    for (size_t i = 0; i < recorder->call_count(); ++i) expected += "ERROR - Failed to update wallpaper: boom\n";
    EXPECT_EQ(captured.text(), expected);
}

TEST_F(RefreshWorkerTest, QuickFeedChangesLeaveOneRunningWorkerAndNoStaleUpdates) {
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::vector<std::shared_ptr<std::atomic<bool>>> flags;
    RefreshWorker slot;  // as the application state holds it
    const RefreshMode feeds[] = {RefreshMode::china, RefreshMode::global, RefreshMode::china};
    for (RefreshMode feed : feeds) {
        slot.stop();
        recorders.push_back(std::make_shared<Recorder>());
        slot = spawn_refresh_worker(feed, 300ms, recorders.back()->update_fn(recorders.back()));
        flags.push_back(slot.running);
    }
    EXPECT_FALSE(flags[0]->load());
    EXPECT_FALSE(flags[1]->load());
    EXPECT_TRUE(flags[2]->load());

    ASSERT_TRUE(wait_for_thread_end(flags[0]));
    ASSERT_TRUE(wait_for_thread_end(flags[1]));
    EXPECT_EQ(recorders[0]->call_count(), 0u);
    EXPECT_EQ(recorders[1]->call_count(), 0u);

    ASSERT_TRUE(recorders[2]->wait_for_calls(1));
    slot.stop();
    ASSERT_TRUE(wait_for_thread_end(flags[2]));
    EXPECT_EQ(recorders[2]->calls[0].second, RefreshMode::china);
}

TEST_F(RefreshWorkerTest, AssigningOverALiveWorkerDetachesItInsteadOfTerminating) {
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::china, 200ms, recorder->update_fn(recorder));
    const auto first_flag = worker.running;
    worker = spawn_refresh_worker(RefreshMode::global, 200ms, recorder->update_fn(recorder));
    // Dropping the handle alone does not stop a worker; only the flag does.
    EXPECT_TRUE(first_flag->load());
    first_flag->store(false);
    const auto second_flag = worker.running;
    worker.stop();
    EXPECT_TRUE(wait_for_thread_end(first_flag));
    EXPECT_TRUE(wait_for_thread_end(second_flag));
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
    RefreshWorker worker = spawn_refresh_worker(RefreshMode::global, 500ms, recorder->update_fn(recorder));
    const auto flag = worker.running;
    const pthread_t thread = worker.handle.native_handle();
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(50ms);
        pthread_kill(thread, SIGUSR1);
    }
    ASSERT_TRUE(recorder->wait_for_calls(1));
    worker.stop();
    ASSERT_TRUE(wait_for_thread_end(flag));
    EXPECT_GE(recorder->calls[0].first - started, 500ms);
    sigaction(SIGUSR1, &saved, nullptr);
}

}  // namespace
}  // namespace ombrel
