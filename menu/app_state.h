#pragma once

#include <optional>

#include "state/refresh_mode.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

// What the menu commands change: the running worker and the chosen refresh mode.
struct AppState {
    std::optional<RefreshWorker> worker;
    RefreshMode refresh_mode = RefreshMode::none;
};

}  // namespace ombrel
