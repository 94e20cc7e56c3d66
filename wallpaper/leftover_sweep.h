#pragma once

#include <string>

namespace ombrel {

// Removes the temporary files that a process of this program left in `dir`
// when it was killed part-way through a write: regular files named
// "<temporary prefix><pid>-<n>" (see kTemporaryFilePrefixes) whose pid is no
// running process. A file whose writer still runs (this process included, or
// another copy of the program) is kept, and so is every other entry. Failures
// are passed over: a file that cannot be removed stays for the next start.
void remove_leftover_temporary_files(const std::string& dir);

// The same for the data directory.
void sweep_leftovers();

}  // namespace ombrel
