#pragma once

#include <cstdint>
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

}  // namespace ombrel
