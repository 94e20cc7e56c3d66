#include "platform/directory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace ombrel::platform {

std::vector<DirectoryFile> regular_files_in(const std::string& dir) {
    std::vector<DirectoryFile> files;
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return files;
    DIR* listing = ::fdopendir(dir_fd);
    if (listing == nullptr) {
        ::close(dir_fd);
        return files;
    }
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back({entry->d_name, info});
    }
    ::closedir(listing);  // closes dir_fd too
    return files;
}

}  // namespace ombrel::platform
