#include "tray_app/on_demand_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using Collapse = OnDemandWorker::Collapse;

// Jobs posted while a first one is held: how the waiting ones meet, in order, and the bound.
TEST(OnDemandWorker, WaitingJobsRunInOrderReplacedOrMergedByTheirKindWithinTheBound) {
    OnDemandWorker::Options options;
    options.bound = 4;
    OnDemandWorker worker(std::move(options));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::string ran;
    const auto job = [&](char name) {
        return [&, name] {
            const std::lock_guard<std::mutex> lock(mutex);
            ran += name;
        };
    };
    std::promise<void> holding;
    ASSERT_TRUE(worker.post([&holding, released] {
        holding.set_value();
        released.wait();
    }));
    ASSERT_EQ(holding.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(worker.post(job('a'), 1, Collapse::replace_last));
    EXPECT_TRUE(worker.post(job('b'), 1, Collapse::replace_last));  // takes a's place
    EXPECT_TRUE(worker.post(job('m'), 2, Collapse::merge));
    EXPECT_TRUE(worker.post(job('c')));
    EXPECT_TRUE(worker.post(job('n'), 2, Collapse::merge));  // m still waits and answers it
    EXPECT_TRUE(worker.post(job('d')));
    EXPECT_FALSE(worker.has_room());
    EXPECT_FALSE(worker.post(job('e'))) << "four wait: the bound";
    EXPECT_TRUE(worker.post(job('o'), 3, Collapse::merge)) << "a merged kind is never refused";
    release.set_value();
    std::promise<void> done;
    ASSERT_TRUE(worker.post([&done] { done.set_value(); }, 4, Collapse::merge));
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(ran, "bmcdo");
}

// The thread exists only while there is work or something timed; when_idle is asked after
// each job and again after the wait it asked for.
TEST(OnDemandWorker, WhenIdleIsAskedAfterEachJobAndAfterItsWaitAndTheThreadEndsWithNothingTimed) {
    std::atomic<int> looks{0};
    std::atomic<int> timed_looks_left{3};
    OnDemandWorker::Options options;
    options.when_idle = [&]() -> std::optional<std::chrono::milliseconds> {
        ++looks;
        if (timed_looks_left.fetch_sub(1) > 0) return 5ms;
        return std::nullopt;
    };
    OnDemandWorker worker(std::move(options));
    EXPECT_EQ(looks, 0) << "no thread before the first job";
    std::promise<void> ran;
    ASSERT_TRUE(worker.post([&ran] { ran.set_value(); }));
    ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (looks < 4 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(looks, 4) << "after the job, then after each of its three waits";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(looks, 4) << "nothing timed: the thread has ended";
}

}  // namespace
}  // namespace ombrel
