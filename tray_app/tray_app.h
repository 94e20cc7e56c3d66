#pragma once

#include <utility>

#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "shell/backend.h"
#include "tray_app/refresh_mode_choice.h"
#include "tray_app/user_notices.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

// Everything the set-up step and the menu commands work with, wired once by the
// application at start (app/startup.cpp) and alive for the whole run.
struct TrayApp {
    TrayApp(shell::Backend& tray_backend, PipelineConfig pipeline, desktop::UrlOpenerTable openers,
            desktop::LaunchAtLogin login, UserNotices& user_notices, RefreshMode start_mode = RefreshMode::none)
        : backend(tray_backend),
          notices(user_notices),
          wallpaper(std::move(pipeline)),
          url_openers(openers),
          launch_at_login(std::move(login)),
          refresh(start_mode) {}

    shell::Backend& backend;
    // What the user must hear about; the picture setter reports to it too.
    UserNotices& notices;
    // The service (whose origin is also the website), the desktop setter, the cache.
    WallpaperUpdater wallpaper;
    desktop::UrlOpenerTable url_openers;
    desktop::LaunchAtLogin launch_at_login;
    // The refresh mode: chosen on the loop's thread, in effect with its worker under its lock.
    RefreshModeChoice refresh;
};

}  // namespace ombrel
