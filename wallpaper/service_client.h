#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/pipeline_config.h"
#include "wallpaper/wallpaper_info.h"

namespace ombrel {

// Sent with every request to the service; not the application's own version.
inline constexpr std::string_view kClientVersion = "0.1.0";

// Largest service answer accepted.
inline constexpr std::size_t kMaxServiceAnswerBytes = std::size_t{1024} * 1024;

// The service path of a feed: "/zh-cn/today" for china, "/today" for global.
std::string_view feed_path(RefreshMode mode);

// Asks the service for today's picture of the feed, identifying the installation
// with the device identity (read afresh on each call).
Result<WallpaperInfo> fetch_wallpaper_info(const PipelineConfig& config, RefreshMode mode);

}  // namespace ombrel
