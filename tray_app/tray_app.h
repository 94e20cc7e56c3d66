#pragma once

#include <atomic>
#include <utility>

#include "desktop/login_item.h"
#include "desktop/url_opener.h"
#include "shell/backend.h"
#include "tray_app/feed_owner.h"
#include "tray_app/user_notices.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

// Everything the set-up step and the menu commands work with, wired once by the
// application at start (app/startup.cpp) and alive for the whole run.
struct TrayApp {
    TrayApp(shell::Backend& tray_backend, PipelineConfig pipeline, desktop::UrlOpenerTable openers,
            desktop::LaunchAtLogin login, UserNotices& user_notices, RefreshMode start_mode = RefreshMode::none,
            FeedOwner::Options feed_options = {})
        : backend(tray_backend),
          notices(user_notices),
          wallpaper(std::move(pipeline)),
          url_openers(openers),
          launch_at_login(std::move(login)),
          feed(*this, start_mode, std::move(feed_options)) {}
    TrayApp(const TrayApp&) = delete;
    TrayApp& operator=(const TrayApp&) = delete;

    shell::Backend& backend;
    // What the user must hear about; the picture setter reports to it too.
    UserNotices& notices;
    // The service (whose origin is also the website), the desktop setter, the cache. Used
    // by the feed's owner alone, on its thread, apart from its fixed configuration.
    WallpaperUpdater wallpaper;
    desktop::UrlOpenerTable url_openers;
    desktop::LaunchAtLogin launch_at_login;
    // Whether the menu marks launch at login: what the facility reported at the tray's
    // creation and after the last 开机自启动.
    std::atomic<bool> autostart_shown{false};
    // The owner of the feed: the refresh mode, its cycle, the catch-up and the re-apply.
    // Last, so it ends first: its thread uses the rest.
    FeedOwner feed;
};

}  // namespace ombrel
