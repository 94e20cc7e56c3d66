#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "menu/app_state.h"
#include "menu/user_notices.h"
#include "shell/backend.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

// Everything the set-up step and the menu commands work with, wired once by the
// application at start (app/startup.cpp) and alive for the whole run.
struct TrayApp {
    TrayApp(shell::Backend& tray_backend, PipelineConfig pipeline, desktop::UrlOpenerTable openers,
            desktop::LaunchAtLogin login, UserNotices& user_notices)
        : backend(tray_backend),
          notices(user_notices),
          wallpaper(std::move(pipeline)),
          url_openers(openers),
          launch_at_login(std::move(login)) {}

    shell::Backend& backend;
    // What the user must hear about; the picture setter reports to it too.
    UserNotices& notices;
    // The service (whose origin is also the website), the desktop setter, the cache.
    WallpaperUpdater wallpaper;
    desktop::UrlOpenerTable url_openers;
    desktop::LaunchAtLogin launch_at_login;

    std::mutex mutex;  // guards `state`
    AppState state;
    // The mode the refresh-mode choices made so far lead to, once their commands have
    // run: kept by the loop's thread alone, which decides each choice's outcome
    // as it queues it.
    RefreshMode chosen_refresh_mode = RefreshMode::none;
};

}  // namespace ombrel
