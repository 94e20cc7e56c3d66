#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel {

// The service's description of today's picture.
struct WallpaperInfo {
    std::string file_name;  // name of the picture in the data directory; the cache key
    std::string url;        // absolute URL of the picture file

    bool operator==(const WallpaperInfo&) const = default;
};

// Decodes an answer body: UTF-8 text holding one JSON value, either an object
// with exactly one "file_name" and one "url" string member (others ignored) or
// an array of exactly those two strings in that order.
Result<WallpaperInfo> decode_wallpaper_info(std::string_view body);

}  // namespace ombrel
