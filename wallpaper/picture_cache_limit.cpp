#include "wallpaper/picture_cache_limit.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/directory_files.h"
#include "platform/file_io.h"
#include "wallpaper/file_name_rule.h"

namespace ombrel {

namespace {

bool older(const platform::DirectoryFile& a, const platform::DirectoryFile& b) {
    return std::tie(a.modified_ns, a.name) < std::tie(b.modified_ns, b.name);
}

// Removes the oldest pictures of `dir` but `keep_name` while the pictures'
// total is above `target_total(total before)`, logging each; returns the bytes freed.
template <class TargetTotal>
std::uintmax_t remove_oldest_pictures(const std::string& dir, const std::string& keep_name, TargetTotal target_total) {
    // Compared by file identity, not name: on a case-insensitive file system
    // the service's name and the stored one may differ in case.
    const auto kept = platform::identity_of(dir + "/" + keep_name);
    const auto is_kept = [&](const platform::DirectoryFile& file) {
        return file.name == keep_name || (kept && file.identity == *kept);
    };

    std::vector<platform::DirectoryFile> removable;
    std::uintmax_t total = 0;
    for (const auto& file : platform::regular_files_in(dir)) {
        // The service's names are UTF-8 text the rule accepts; nothing else was stored by the program.
        if (!is_valid_utf8(file.name) || !check_file_name(file.name)) continue;
        total += file.bytes;
        if (!is_kept(file)) removable.push_back(file);
    }

    const std::uintmax_t target = target_total(total);
    std::uintmax_t freed = 0;
    std::sort(removable.begin(), removable.end(), older);
    for (const auto& picture : removable) {
        if (total <= target) break;
        if (const Status removed = platform::remove_file(dir + "/" + picture.name); !removed) {
            LOG_WARN("Failed to remove old wallpaper {}: {}", picture.name, removed.error());
            continue;
        }
        total -= picture.bytes;
        freed += picture.bytes;
        LOG_INFO("Removed old wallpaper {}", picture.name);
    }
    return freed;
}

}  // namespace

void limit_picture_cache(const std::string& dir, const std::string& keep_name, std::uintmax_t limit_bytes) {
    remove_oldest_pictures(dir, keep_name, [limit_bytes](std::uintmax_t) { return limit_bytes; });
}

std::uintmax_t free_picture_cache_room(const std::string& dir, const std::string& keep_name,
                                       std::optional<std::uintmax_t> wanted_bytes) {
    return remove_oldest_pictures(dir, keep_name, [wanted_bytes](std::uintmax_t total) -> std::uintmax_t {
        if (!wanted_bytes || *wanted_bytes >= total) return 0;
        return total - *wanted_bytes;
    });
}

}  // namespace ombrel
