#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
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
    struct Options {
        // Commands waiting beyond this many are refused.
        std::size_t bound = std::numeric_limits<std::size_t>::max();
        // False: the thread starts when a command is posted and ends once none
        // waits, so a queue that is seldom used costs no thread while idle.
        bool keeps_thread = true;
        // For tests of what is posted: no thread; post() runs the command at once.
        bool runs_inline_for_tests = false;
    };

    // An error when no thread can be started.
    static Result<std::unique_ptr<CommandThread>> start(Options options);
    static Result<std::unique_ptr<CommandThread>> start() { return start(Options{}); }

    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;
    // Runs what was posted before, then ends the thread.
    ~CommandThread();

    // Queues a command; callable from any thread. A command of a `kind` other
    // than 0 takes the place of the last one waiting when that is of the same
    // kind: it alone runs. False when the command is dropped: the queue is at its
    // bound, or no thread could be started.
    bool post(std::function<void()> command, int kind = 0);

    // Whether post() would take a command of `kind` now, as far as the bound
    // goes. Only a post can fill the queue, so a caller that posts alone may
    // decide on this before it posts.
    bool has_room(int kind = 0) const;

private:
    struct Waiting {
        std::function<void()> command;
        int kind = 0;
    };
    // Shared with a thread that starts on demand: it is detached, and may still
    // be letting go of the lock when the object goes.
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Waiting> waiting;
        bool ending = false;
        bool running = false;  // a thread takes commands from the queue
    };

    explicit CommandThread(Options options) : options_(options), queue_(std::make_shared<Queue>()) {}
    static void run(const std::shared_ptr<Queue>& queue, bool keeps_thread);

    const Options options_;
    const std::shared_ptr<Queue> queue_;
    std::thread thread_;  // the thread that stays, when it does
};

}  // namespace ombrel
