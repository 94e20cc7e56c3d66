#pragma once

#include <mutex>
#include <utility>

#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "shell/backend.h"
#include "tray_app/feed_catch_up.h"
#include "tray_app/feed_updates.h"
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
    TrayApp(const TrayApp&) = delete;
    TrayApp& operator=(const TrayApp&) = delete;
    // The worker goes first: it tells the catch-up of a wake, and the catch-up updates
    // through the rest. (The program's app lives until the process ends.)
    ~TrayApp() {
        const std::lock_guard<std::mutex> lock(refresh.mutex);
        refresh.state.worker.reset();
    }

    shell::Backend& backend;
    // What the user must hear about; the picture setter reports to it too.
    UserNotices& notices;
    // The service (whose origin is also the website), the desktop setter, the cache.
    WallpaperUpdater wallpaper;
    desktop::UrlOpenerTable url_openers;
    desktop::LaunchAtLogin launch_at_login;
    // The refresh mode: chosen on the loop's thread, in effect with its worker under its lock.
    RefreshModeChoice refresh;
    // Updates the chosen feed after a wake or when the network is back; the system's
    // watches and the workers tell it (app/setup.cpp). Last, so it ends first.
    FeedCatchUp catch_up{[this] { update_chosen_feed(*this); },
                         [this] { return refresh.last_update_wanted_network(); }};
};

}  // namespace ombrel
