#include "wallpaper/picture_cache_limit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/error_text.h"
#include "wallpaper/file_name_rule.h"

namespace ombrel {

namespace {

struct StoredPicture {
    std::string name;
    timespec modified;
    std::uintmax_t bytes;
};

bool older(const StoredPicture& a, const StoredPicture& b) {
    return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.name) <
           std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.name);
}

timespec modification_time(const struct stat& info) {
#ifdef __APPLE__
    return info.st_mtimespec;
#else
    return info.st_mtim;
#endif
}

}  // namespace

void limit_picture_cache(const std::string& dir, const std::string& keep_name, std::uintmax_t limit_bytes) {
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    DIR* listing = ::fdopendir(dir_fd);
    if (listing == nullptr) {
        ::close(dir_fd);
        return;
    }

    // Compared by file identity, not name: on a case-insensitive file system
    // the service's name and the stored one may differ in case.
    struct stat kept {};
    const bool kept_known = ::fstatat(dir_fd, keep_name.c_str(), &kept, 0) == 0;
    const auto is_kept = [&](const std::string& name, const struct stat& info) {
        return name == keep_name || (kept_known && info.st_dev == kept.st_dev && info.st_ino == kept.st_ino);
    };

    std::vector<StoredPicture> removable;
    std::uintmax_t total = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // The service's names are UTF-8 text the rule accepts; nothing else was stored by the program.
        if (!is_valid_utf8(name) || !check_file_name(name)) continue;
        struct stat info {};
        if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        const auto bytes = static_cast<std::uintmax_t>(info.st_size);
        total += bytes;
        if (!is_kept(name, info)) removable.push_back({name, modification_time(info), bytes});
    }

    std::sort(removable.begin(), removable.end(), older);
    for (const StoredPicture& picture : removable) {
        if (total <= limit_bytes) break;
        if (::unlinkat(dir_fd, picture.name.c_str(), 0) != 0) {
            LOG_WARN("Failed to remove old wallpaper {}: {}", picture.name, platform::error_text(errno));
            continue;
        }
        total -= picture.bytes;
        LOG_INFO("Removed old wallpaper {}", picture.name);
    }
    ::closedir(listing);
}

}  // namespace ombrel
