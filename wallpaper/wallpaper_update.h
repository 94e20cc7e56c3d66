#pragma once

#include "app/result.h"
#include "state/refresh_mode.h"

namespace ombrel {

// One whole wallpaper update of a feed (china or global): ask the service,
// download the picture unless it is cached and the update not forced, then
// set it on every desktop. Blocks the calling thread for the whole update.
Status update_wallpaper(bool force, RefreshMode mode);

}  // namespace ombrel
