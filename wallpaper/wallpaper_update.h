#pragma once

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/pipeline_config.h"

namespace ombrel {

// One whole wallpaper update of a feed (china or global): ask the service,
// download the picture unless it is cached and the update not forced, then
// set it on every desktop. A cached picture that this process has not set
// with success since (its setting failed, or it was stored before the start)
// is set without a download; the one it set last is left alone. After a
// successful set the oldest pictures go while the cache is over its limit.
// The first update of the process sweeps leftovers of killed writers.
// Blocks the calling thread for the whole update. Updates are serialised: a
// second caller waits until the running one ends.
Status update_wallpaper(const PipelineConfig& config, bool force, RefreshMode mode);

}  // namespace ombrel
