#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/result.h"

namespace ombrel {

// Runs commands one at a time, in the order they were posted, on a thread of its
// own, so the shell's loop only dispatches and answers the desktop while a
// command waits for the network or a desktop tool.
class CommandThread {
public:
    // An error when no thread can be started.
    static Result<std::unique_ptr<CommandThread>> start();

    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;
    // Runs what was posted before, then ends the thread.
    ~CommandThread();

    // Queues a command; callable from any thread.
    void post(std::function<void()> command);

private:
    CommandThread() = default;
    void run();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace ombrel
