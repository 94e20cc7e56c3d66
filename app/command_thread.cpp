#include "app/command_thread.h"

#include <system_error>
#include <utility>

namespace ombrel {

Result<std::unique_ptr<CommandThread>> CommandThread::start(Options options) {
    std::unique_ptr<CommandThread> commands(new CommandThread(options));
    if (!options.keeps_thread) return commands;
    try {
        commands->thread_ = std::thread([raw = commands.get()] { raw->run(); });
    } catch (const std::system_error& error) {
        return make_error(std::string("failed to spawn thread: ") + error.what());
    }
    commands->running_ = true;
    return commands;
}

CommandThread::~CommandThread() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    posted_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool CommandThread::post(std::function<void()> command, int kind) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (kind != 0 && !queue_.empty() && queue_.back().kind == kind) {
            queue_.back().command = std::move(command);
            return true;
        }
        if (queue_.size() >= options_.bound) return false;
        queue_.push_back({std::move(command), kind});
        if (!running_) {
            // A thread that found the queue empty has let go of the lock for good: joining it is quick.
            if (thread_.joinable()) thread_.join();
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                queue_.pop_back();
                return false;
            }
            running_ = true;
        }
    }
    posted_.notify_one();
    return true;
}

void CommandThread::run() {
    for (;;) {
        std::function<void()> command;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (options_.keeps_thread) posted_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) {
                running_ = false;
                return;
            }
            command = std::move(queue_.front().command);
            queue_.pop_front();
        }
        command();
    }
}

}  // namespace ombrel
