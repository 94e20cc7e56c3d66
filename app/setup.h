#pragma once

#include "base/result.h"
#include "shell/shell.h"
#include "state/refresh_mode.h"

namespace ombrel {

// The set-up step, run once by the shell on the main thread when the event loop
// is ready: accessory policy, tray icon, restore of the saved feed with its
// worker, then the menu-event handler. `china_feed` picks the feed to restore.
Status run_setup(shell::App& app, RefreshMode start_mode, bool china_feed);

// The step with its two values fixed, as registered with the builder.
shell::SetupStep make_setup_step(RefreshMode start_mode, bool china_feed);

}  // namespace ombrel
