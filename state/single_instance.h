#pragma once

#include "state/data_directory.h"

namespace ombrel {

// Name of the lock file in the data directory that the running copy of the program holds.
inline constexpr const char* kInstanceLockFileName = "instance.lock";

// What claiming the single-instance lock found.
enum class InstanceClaim {
    first,            // this copy holds the lock for the rest of its run
    already_running,  // another copy with the same data directory holds it
    unguarded,        // no lock could be taken (no usable home, a read-only or odd data directory): runs unguarded
};

// Claims this user's one running copy: an exclusive lock on the lock file in the data directory,
// which is created (with its Info line) when missing. The system releases the lock when the copy
// ends, however it ends, so a lock file left behind never keeps a later copy from starting. When
// no lock can be taken, one WARN says why and that a second copy may start.
InstanceClaim claim_single_instance(const DataDirectory& directory);

}  // namespace ombrel
