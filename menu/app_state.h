#pragma once

#include <mutex>
#include <optional>

#include "state/refresh_mode.h"
#include "wallpaper/refresh_worker.h"

namespace ombrel {

// The application state the shell keeps for the life of the process.
struct AppState {
    std::optional<RefreshWorker> worker;
    RefreshMode refresh_mode = RefreshMode::none;
};

// AppState inside its one mutex, as managed state of the shell.
struct SharedAppState {
    std::mutex mutex;
    AppState state;
};

}  // namespace ombrel
