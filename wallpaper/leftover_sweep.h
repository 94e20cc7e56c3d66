#pragma once

#include <string>

#include "state/data_directory.h"

namespace ombrel {

// Removes the temporary files that a process of this program left in `dir`
// when it was killed part-way through a write: regular files whose names start
// with a temporary prefix (see kTemporaryFilePrefixes) and whose lock no writer
// holds. A writer holds its file's lock for as long as it writes (this process,
// or another copy of the program), whatever process id its name carries, so a
// process id reused after a reboot does not keep a leftover alive. Every other
// entry is kept. Failures are passed over: a file that cannot be removed stays
// for the next start.
void remove_leftover_temporary_files(const std::string& dir);

// The same for the data directory.
void sweep_leftovers(const DataDirectory& directory);

}  // namespace ombrel
