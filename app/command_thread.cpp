#include "app/command_thread.h"

#include <system_error>
#include <utility>

namespace ombrel {

Result<std::unique_ptr<CommandThread>> CommandThread::start() {
    std::unique_ptr<CommandThread> commands(new CommandThread());
    try {
        commands->thread_ = std::thread([raw = commands.get()] { raw->run(); });
    } catch (const std::system_error& error) {
        return make_error(std::string("failed to spawn thread: ") + error.what());
    }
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

void CommandThread::post(std::function<void()> command) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(command));
    }
    posted_.notify_one();
}

void CommandThread::run() {
    for (;;) {
        std::function<void()> command;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            posted_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;
            command = std::move(queue_.front());
            queue_.pop_front();
        }
        command();
    }
}

}  // namespace ombrel
