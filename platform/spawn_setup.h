#pragma once

// What starting a child has in common, for run_process and start_detached: the
// spawn's attributes and file actions, and the reading of a wait status.
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/child_process.h"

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
