#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrel {

// Most bytes the pictures in the data directory may take together.
inline constexpr std::uintmax_t kPictureCacheLimitBytes = std::uintmax_t{1} << 30;

// When the pictures in `dir` add up to more than `limit_bytes`, removes the
// oldest (by modification time) until they no longer do, and logs each
// removal. A picture is a regular file whose name is UTF-8 text that the
// file-name rule accepts; every other entry (the settings and identity files,
// temporary files, directories, links) is neither counted nor removed, and
// neither is `keep_name`, the picture just set (nor another name of that
// file). A file that cannot be removed is logged and passed over.
void limit_picture_cache(const std::string& dir, const std::string& keep_name, std::uintmax_t limit_bytes);

// Makes room on a full disk as the limit would: removes the oldest pictures of
// `dir` but `keep_name` (which the limit would count and keep alike) until at
// least `wanted_bytes` of them are gone, or all of them when the amount is not
// known. Returns how many bytes were freed.
std::uintmax_t free_picture_cache_room(const std::string& dir, const std::string& keep_name,
                                       std::optional<std::uintmax_t> wanted_bytes);

}  // namespace ombrel
