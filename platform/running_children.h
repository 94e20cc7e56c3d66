#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

#include "platform/end_child_processes.h"

namespace ombrel::platform {

// How many children run_process may have running at once. The program runs one
// helper at a time per thread; a start beyond this fails with EAGAIN.
inline constexpr std::size_t kMaxRunningChildren = 64;

// The bookkeeping run_process does around one child; not for other callers.
class ChildStart {
public:
    // Blocks every signal in this thread until the child is tracked (so a quit
    // handler cannot run between the spawn and the tracking on this thread),
    // and reserves a slot. Check allowed() before spawning.
    ChildStart();
    ~ChildStart();
    ChildStart(const ChildStart&) = delete;
    ChildStart& operator=(const ChildStart&) = delete;

    // 0, or why no child may start now: ECANCELED once the children were
    // ended, EAGAIN when every slot is taken.
    int refusal() const { return refusal_; }

    // Records the spawned child, the leader of its own process group. Returns
    // the slot to hand to forget_child once the child is reaped.
    std::size_t track(pid_t group);

private:
    int refusal_ = 0;
    std::size_t slot_ = kMaxRunningChildren;
    bool tracked_ = false;
    sigset_t saved_mask_{};
};

// Frees the slot of a reaped child.
void forget_child(std::size_t slot);

}  // namespace ombrel::platform
