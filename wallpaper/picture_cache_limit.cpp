#include "wallpaper/picture_cache_limit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/directory_files.h"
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
    // Compared by file identity, not name: on a case-insensitive file system
    // the service's name and the stored one may differ in case.
    struct stat kept {};
    const bool kept_known = ::stat((dir + "/" + keep_name).c_str(), &kept) == 0;
    const auto is_kept = [&](const std::string& name, const struct stat& info) {
        return name == keep_name || (kept_known && info.st_dev == kept.st_dev && info.st_ino == kept.st_ino);
    };

    std::vector<StoredPicture> removable;
    std::uintmax_t total = 0;
    for (const auto& file : platform::regular_files_in(dir)) {
        // The service's names are UTF-8 text the rule accepts; nothing else was stored by the program.
        if (!is_valid_utf8(file.name) || !check_file_name(file.name)) continue;
        const auto bytes = static_cast<std::uintmax_t>(file.info.st_size);
        total += bytes;
        if (!is_kept(file.name, file.info)) removable.push_back({file.name, modification_time(file.info), bytes});
    }

    std::sort(removable.begin(), removable.end(), older);
    for (const StoredPicture& picture : removable) {
        if (total <= limit_bytes) break;
        if (::unlink((dir + "/" + picture.name).c_str()) != 0) {
            LOG_WARN("Failed to remove old wallpaper {}: {}", picture.name, platform::error_text(errno));
            continue;
        }
        total -= picture.bytes;
        LOG_INFO("Removed old wallpaper {}", picture.name);
    }
}

}  // namespace ombrel
