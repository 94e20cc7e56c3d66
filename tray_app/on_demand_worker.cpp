#include "tray_app/on_demand_worker.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/this_process.h"

namespace ombrel {

OnDemandWorker::OnDemandWorker(Options options) : options_(std::move(options)), queue_(std::make_shared<Queue>()) {
    queue_->when_idle = options_.when_idle;
}

OnDemandWorker::~OnDemandWorker() {
    std::unique_lock<std::mutex> lock(queue_->mutex);
    queue_->ending = true;
    queue_->waiting.clear();
    queue_->changed.notify_all();
    queue_->changed.wait(lock, [this] { return !queue_->running; });
}

bool OnDemandWorker::has_room(int kind) const {
    const std::lock_guard<std::mutex> lock(queue_->mutex);
    const auto& waiting = queue_->waiting;
    return (kind != 0 && !waiting.empty() && waiting.back().kind == kind) || waiting.size() < options_.bound;
}

bool OnDemandWorker::post(std::function<void()> job, int kind, Collapse collapse) {
    if (options_.runs_inline_for_tests) {
        job();
        return true;
    }
    Queue& queue = *queue_;
    {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        auto& waiting = queue.waiting;
        if (kind != 0 && collapse == Collapse::merge &&
            std::any_of(waiting.begin(), waiting.end(), [kind](const Waiting& w) { return w.kind == kind; }))
            return true;
        if (kind != 0 && collapse == Collapse::replace_last && !waiting.empty() && waiting.back().kind == kind) {
            waiting.back().job = std::move(job);
            return true;
        }
        if (collapse != Collapse::merge && waiting.size() >= options_.bound) return false;
        waiting.push_back({std::move(job), kind});
        if (!ensure_running()) {
            waiting.pop_back();
            return false;
        }
    }
    queue.changed.notify_all();
    return true;
}

bool OnDemandWorker::ensure_running() {
    if (queue_->running || queue_->ending) return true;
    try {
        platform::start_thread([shared = queue_] { run(shared); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    queue_->running = true;
    return true;
}

void OnDemandWorker::run(const std::shared_ptr<Queue>& queue) {
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        if (queue->ending) break;
        if (!queue->waiting.empty()) {
            auto job = std::move(queue->waiting.front().job);
            queue->waiting.pop_front();
            queue->look_at.reset();  // what the job changed may be due at once
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (!queue->when_idle) break;
        if (queue->look_at && std::chrono::steady_clock::now() < *queue->look_at) {
            // A post ends the wait early; a spurious wake-up just looks at the time again.
            queue->changed.wait_until(lock, *queue->look_at);
            continue;
        }
        queue->look_at.reset();
        lock.unlock();
        const auto wait = queue->when_idle();
        lock.lock();
        if (wait) {
            queue->look_at = std::chrono::steady_clock::now() + *wait;
            continue;
        }
        // Nothing timed: the thread ends, unless a job came meanwhile.
        if (queue->waiting.empty()) break;
    }
    queue->running = false;
    queue->changed.notify_all();
}

}  // namespace ombrel
