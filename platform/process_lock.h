#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// What trying to lock a file for this process found.
enum class ProcessLock {
    held,   // this process holds the lock until it ends
    taken,  // another process holds it
};

// Opens the file at `path` (created, 0666 before the umask, when missing) and takes an exclusive
// flock() on it without waiting. The descriptor stays open for the rest of the process and is closed
// on exec, so a program it starts never inherits the lock; the system drops the lock when the process
// ends, however it ends, so a file left by a copy that died never counts as taken. An error when the
// file cannot be opened or locked (a read-only folder without the file, a missing folder, a file
// system without locks).
Result<ProcessLock> lock_file_for_this_process(const std::string& path);

}  // namespace ombrel::platform
