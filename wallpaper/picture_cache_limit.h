#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrel {

// Most bytes the pictures in the data directory may take together.
inline constexpr std::uintmax_t kPictureCacheLimitBytes = std::uintmax_t{1} << 30;

// When the pictures this program stored in `dir` (picture_record.h) add up to
// more than `limit_bytes`, removes the oldest of them (by modification time)
// until they no longer do, logs each removal and takes it off the record.
// Nothing else is counted or removed: no file the record does not name (one the
// user put there, one stored by a version before the record), neither
// `keep_name`, the picture just set, nor the picture the record names as on the
// desktop (nor another name of either file). A file that cannot be removed is
// logged and passed over.
void limit_picture_cache(const std::string& dir, const std::string& keep_name, std::uintmax_t limit_bytes);

// Makes room on a full disk by the same rule: removes the oldest of the
// pictures the limit could remove until `needed_bytes` of them are gone, or all
// of them when the amount is not known. When they could not free that much
// together, removes none. Returns how many bytes were freed.
// Whether free_picture_cache_room would remove anything.
bool picture_cache_can_free(const std::string& dir, const std::string& keep_name,
                            std::optional<std::uintmax_t> needed_bytes);
std::uintmax_t free_picture_cache_room(const std::string& dir, const std::string& keep_name,
                                       std::optional<std::uintmax_t> needed_bytes);

}  // namespace ombrel
