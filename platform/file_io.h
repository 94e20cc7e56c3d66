#pragma once

#include <string>
#include <string_view>

#include "app/result.h"

namespace ombrel::platform {

// Whether a status query of the path succeeds, following symbolic links.
bool path_exists(const std::string& path);

// The whole content of a file. Fails with the system's description of the error.
Result<std::string> read_whole_file(const std::string& path);

// Creates or truncates the file (new files get 0666 before the umask) and
// writes the bytes in place. Fails with the system's description of the error.
Status write_whole_file(const std::string& path, std::string_view bytes);

// Creates the directory and any missing parents (0777 before the umask). A
// directory already present is not an error.
Status create_directories(const std::string& path);

}  // namespace ombrel::platform
