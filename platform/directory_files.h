#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace ombrel::platform {

// One regular file of a directory, with its status (symbolic links not followed).
struct DirectoryFile {
    std::string name;
    struct stat info;
};

// The regular files directly inside `dir`; none when it cannot be read. Other
// entries (directories, links, devices) are left out.
std::vector<DirectoryFile> regular_files_in(const std::string& dir);

}  // namespace ombrel::platform
