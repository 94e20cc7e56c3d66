#pragma once

// What starting a child has in common, for run_process and start_detached: the
// spawn's attributes and file actions, the reading of a wait status, and the
// bookkeeping of the children run_process has running.
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace ombrel::platform {

// How many children run_process may have running at once. The program runs one
// helper at a time per thread; a start beyond this fails with EAGAIN.
inline constexpr std::size_t kMaxRunningChildren = 64;

// The bookkeeping run_process does around one child; not for other callers. The
// table it fills is the one end_child_processes() (platform/this_process.h) ends.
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

namespace ombrel::platform::spawn_detail {

class SpawnSetup {
public:
    SpawnSetup() {
        actions_ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        attr_ok_ = ::posix_spawnattr_init(&attr_) == 0;
    }
    ~SpawnSetup() {
        if (actions_ok_) ::posix_spawn_file_actions_destroy(&actions_);
        if (attr_ok_) ::posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return actions_ok_ && attr_ok_; }
    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attr() { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
    bool actions_ok_ = false;
    bool attr_ok_ = false;
};

// An empty signal mask, default SIGPIPE/SIGINT/SIGTERM, a process group of its
// own; 0 or the error number.
int set_child_attributes(posix_spawnattr_t* attr);

// Leaves the child only its standard descriptors; 0 or the error number.
int close_other_descriptors(posix_spawn_file_actions_t* actions);

// posix_spawnp for a bare name, posix_spawn for a path; 0 or the error number
// (posix_spawn reports failure through its return value, not errno).
int spawn(pid_t& pid, const std::string& program, const std::vector<std::string>& args, SpawnSetup& setup);

// The end and code of a wait status.
void fill_outcome(ProcessOutcome& outcome, int status);

}  // namespace ombrel::platform::spawn_detail
