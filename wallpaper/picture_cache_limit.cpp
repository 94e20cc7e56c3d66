#include "wallpaper/picture_cache_limit.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "platform/directory_files.h"
#include "platform/file_io.h"
#include "wallpaper/picture_record.h"

namespace ombrel {

namespace {

bool older(const platform::DirectoryFile& a, const platform::DirectoryFile& b) {
    return std::tie(a.modified_ns, a.name) < std::tie(b.modified_ns, b.name);
}

// The stored pictures of `dir` that may go: those the record names, but
// `keep_name` and the one on the desktop, oldest first; `total` counts every
// recorded picture present.
struct RemovablePictures {
    PictureRecord record;
    std::vector<platform::DirectoryFile> oldest_first;
    std::uintmax_t total = 0;
    std::uintmax_t removable_total = 0;
};

RemovablePictures removable_pictures(const std::string& dir, const std::string& keep_name) {
    RemovablePictures pictures{read_picture_record(dir), {}, 0, 0};
    // Compared by file identity too, not only by name: on a case-insensitive file
    // system the service's name and the stored one may differ in case.
    const auto kept = platform::identity_of(dir + "/" + keep_name);
    const auto on_desktop = pictures.record.on_desktop.empty()
                                ? std::nullopt
                                : platform::identity_of(dir + "/" + pictures.record.on_desktop);
    const auto is_kept = [&](const platform::DirectoryFile& file) {
        return file.name == keep_name || file.name == pictures.record.on_desktop || (kept && file.identity == *kept) ||
               (on_desktop && file.identity == *on_desktop);
    };
    for (const auto& file : platform::regular_files_in(dir)) {
        if (pictures.record.stored.count(file.name) == 0) continue;
        pictures.total += file.bytes;
        if (is_kept(file)) continue;
        pictures.oldest_first.push_back(file);
        pictures.removable_total += file.bytes;
    }
    std::sort(pictures.oldest_first.begin(), pictures.oldest_first.end(), older);
    return pictures;
}

// Removes pictures oldest first until `enough(freed)`, logging each, and takes
// them off the record; returns the bytes freed.
template <class Enough>
std::uintmax_t remove_oldest(const std::string& dir, RemovablePictures& pictures, Enough enough) {
    std::uintmax_t freed = 0;
    bool removed_any = false;
    for (const auto& picture : pictures.oldest_first) {
        if (enough(freed)) break;
        if (const Status removed = platform::remove_file(dir + "/" + picture.name); !removed) {
            LOG_WARN("Failed to remove old wallpaper {}: {}", picture.name, removed.error());
            continue;
        }
        freed += picture.bytes;
        pictures.record.stored.erase(picture.name);
        removed_any = true;
        LOG_INFO("Removed old wallpaper {}", picture.name);
    }
    if (removed_any) write_picture_record(dir, pictures.record);
    return freed;
}

}  // namespace

void limit_picture_cache(const std::string& dir, const std::string& keep_name, std::uintmax_t limit_bytes) {
    RemovablePictures pictures = removable_pictures(dir, keep_name);
    if (pictures.total <= limit_bytes) return;
    const std::uintmax_t over = pictures.total - limit_bytes;
    remove_oldest(dir, pictures, [over](std::uintmax_t freed) { return freed >= over; });
}

bool picture_cache_can_free(const std::string& dir, const std::string& keep_name,
                            std::optional<std::uintmax_t> needed_bytes) {
    const RemovablePictures pictures = removable_pictures(dir, keep_name);
    return !pictures.oldest_first.empty() && (!needed_bytes || pictures.removable_total >= *needed_bytes);
}

std::uintmax_t free_picture_cache_room(const std::string& dir, const std::string& keep_name,
                                       std::optional<std::uintmax_t> needed_bytes) {
    RemovablePictures pictures = removable_pictures(dir, keep_name);
    // Removing pictures that would not make room anyway only loses them.
    if (pictures.oldest_first.empty() || (needed_bytes && pictures.removable_total < *needed_bytes)) return 0;
    return remove_oldest(dir, pictures,
                         [needed_bytes](std::uintmax_t freed) { return needed_bytes && freed >= *needed_bytes; });
}

}  // namespace ombrel
