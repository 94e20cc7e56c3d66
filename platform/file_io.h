#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::platform {

// Whether a status query of the path succeeds, following symbolic links.
bool path_exists(const std::string& path);

// The whole content of a file. Fails with the system's description of the error.
Result<std::string> read_whole_file(const std::string& path);

// Creates or truncates the file (new files get 0666 before the umask) and
// writes the bytes in place. Fails with the system's description of the error.
Status write_whole_file(const std::string& path, std::string_view bytes);

// Replaces the file's content as one step: the bytes go to a new temporary
// file in the same directory, are synced to disk and renamed over the target,
// so a crash or a full disk leaves either the old or the new content, never a
// truncated file. The result matches write_whole_file: an existing file keeps
// its mode (and owner, where permitted), a new one gets 0666 before the umask;
// a symbolic link is followed and the file it names is replaced. A target that
// cannot be opened for writing fails as it would in place. On failure the
// temporary file is removed and the system's description of the error returned.
// The temporary file is named ".<name>.tmp-<pid>-<n>" beside the target, or
// "<temp_prefix><pid>-<n>" when a prefix is given (a name that does not grow
// with the target's, so any name the file system takes leaves room for it).
Status replace_file_atomically(const std::string& path, std::string_view bytes, std::string_view temp_prefix = {});

// Creates the directory and any missing parents (0777 before the umask). A
// directory already present is not an error.
Status create_directories(const std::string& path);

}  // namespace ombrel::platform
