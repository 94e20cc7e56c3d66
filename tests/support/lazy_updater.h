#pragma once

#include <optional>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/pipeline_config.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel::testing {

// A WallpaperUpdater made from a test's pipeline at its first use, so the test
// may set the pipeline up before.
class LazyUpdater {
public:
    explicit LazyUpdater(const PipelineConfig& config) : config_(config) {}

    WallpaperUpdater& get() {
        if (!updater_) updater_.emplace(config_);
        return *updater_;
    }
    // One update that nothing cancels.
    Status update(Download download, RefreshMode mode) { return get().update_wallpaper(download, mode); }

private:
    const PipelineConfig& config_;
    std::optional<WallpaperUpdater> updater_;
};

}  // namespace ombrel::testing
