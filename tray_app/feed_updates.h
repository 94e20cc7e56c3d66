#pragma once

#include <cstdint>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/refresh_worker.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

struct TrayApp;

// Every update of the chosen feed goes through here, so the owner of the refresh mode
// knows how the last one ended (RefreshModeChoice::note_update).

// One update of `mode` for the choice `generation`, cancelled once a newer choice is made.
Status update_feed(TrayApp& app, Download download, RefreshMode mode, std::uint64_t generation);

// One update, not forced, of the feed in effect, for a wake or a network that came back;
// logs its failure as the worker does. Nothing with the refresh off.
void update_chosen_feed(TrayApp& app);

// The worker of `mode` for the choice `generation`. A sleep it finds by the clocks is a
// wake like the system's own notices (app.catch_up).
Result<RefreshWorker> spawn_feed_worker(TrayApp& app, RefreshMode mode, std::uint64_t generation);

}  // namespace ombrel
