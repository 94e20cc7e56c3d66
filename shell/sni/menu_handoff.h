#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "base/result.h"
#include "shell/menu.h"

namespace ombrel::shell::sni {

// Hands menus from any thread to the loop that owns the bus (sd-bus is not safe
// to use from two threads): the caller queues its menu, wakes the loop through an
// eventfd the loop waits on, and waits until the loop has applied it.
class MenuHandoff {
public:
    MenuHandoff();
    ~MenuHandoff();
    MenuHandoff(const MenuHandoff&) = delete;
    MenuHandoff& operator=(const MenuHandoff&) = delete;

    // The descriptor the loop waits on for reading; -1 when it could not be made.
    int fd() const { return fd_; }

    // Caller's side: returns the loop's outcome once the loop has applied `menu`.
    Status hand_over(const MenuModel& menu);

    // Loop's side: applies every menu handed over so far, in order, and lets their callers go on.
    void apply_waiting(const std::function<Status(const MenuModel&)>& apply);

private:
    struct Request {
        const MenuModel* menu;
        std::optional<Status> outcome;
    };

    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable applied_;
    std::deque<Request*> waiting_;
};

}  // namespace ombrel::shell::sni
