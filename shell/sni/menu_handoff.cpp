/*
 * Passes a menu to the bus loop and blocks the caller until the loop has produced an outcome. The
 * queue holds pointers to requests on the callers' stacks, and one mutex guards both the queue and
 * the outcomes.
 */
#include "shell/sni/menu_handoff.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ombrel::shell::sni {

MenuHandoff::MenuHandoff() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

MenuHandoff::~MenuHandoff() {
    if (fd_ >= 0) ::close(fd_);
}

Status MenuHandoff::hand_over(const MenuModel& menu) {
    if (fd_ < 0) return make_error("cannot reach the tray's loop");
    Request request{&menu, std::nullopt};
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.push_back(&request);
    const std::uint64_t one = 1;
    // The counter only saturates after 2^64 - 2 wake-ups that the loop never read.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    // Waiting releases the mutex so the loop can take it. Called on the loop's own thread, this
    // would wait forever.
    applied_.wait(lock, [&request] { return request.outcome.has_value(); });
    return *std::move(request.outcome);
}

void MenuHandoff::apply_waiting(const std::function<Status(const MenuModel&)>& apply) {
    std::uint64_t count = 0;
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    // Held while `apply` runs, so `apply` must not call hand_over.
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return;
    for (Request* request : waiting_) request->outcome = apply(*request->menu);
    waiting_.clear();
    applied_.notify_all();
}

}  // namespace ombrel::shell::sni
