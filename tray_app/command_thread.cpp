#include "tray_app/command_thread.h"
#include "platform/this_process.h"

#include <system_error>
#include <utility>

namespace ombrel {

Result<std::unique_ptr<CommandThread>> CommandThread::start(Options options) {
    std::unique_ptr<CommandThread> commands(new CommandThread(options));
    if (!options.keeps_thread || options.runs_inline_for_tests) return commands;
    commands->queue_->running = true;  // before the thread can look
    try {
        commands->thread_ = platform::start_thread([queue = commands->queue_] { run(queue, true); });
    } catch (const std::system_error& error) {
        return make_error(std::string("failed to spawn thread: ") + error.what());
    }
    return commands;
}

CommandThread::~CommandThread() {
    {
        std::unique_lock<std::mutex> lock(queue_->mutex);
        queue_->ending = true;
        queue_->changed.notify_all();
        // A thread started on demand runs what waits, then says it has ended.
        if (!options_.keeps_thread) queue_->changed.wait(lock, [this] { return !queue_->running; });
    }
    if (thread_.joinable()) thread_.join();
}

bool CommandThread::has_room(int kind) const {
    const std::lock_guard<std::mutex> lock(queue_->mutex);
    const auto& waiting = queue_->waiting;
    return (kind != 0 && !waiting.empty() && waiting.back().kind == kind) || waiting.size() < options_.bound;
}

bool CommandThread::post(std::function<void()> command, int kind) {
    if (options_.runs_inline_for_tests) {
        command();
        return true;
    }
    Queue& queue = *queue_;
    {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        if (kind != 0 && !queue.waiting.empty() && queue.waiting.back().kind == kind) {
            queue.waiting.back().command = std::move(command);
            return true;
        }
        if (queue.waiting.size() >= options_.bound) return false;
        queue.waiting.push_back({std::move(command), kind});
        if (!queue.running) {
            try {
                platform::start_thread([shared = queue_] { run(shared, false); }).detach();
            } catch (const std::system_error&) {
                queue.waiting.pop_back();
                return false;
            }
            queue.running = true;
        }
    }
    queue.changed.notify_all();
    return true;
}

void CommandThread::run(const std::shared_ptr<Queue>& queue, bool keeps_thread) {
    for (;;) {
        std::function<void()> command;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            if (keeps_thread) queue->changed.wait(lock, [&] { return queue->ending || !queue->waiting.empty(); });
            if (queue->waiting.empty()) {
                queue->running = false;
                queue->changed.notify_all();
                return;
            }
            command = std::move(queue->waiting.front().command);
            queue->waiting.pop_front();
        }
        command();
    }
}

}  // namespace ombrel
