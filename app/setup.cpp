#include "app/setup.h"

#include "base/log.h"
#include "desktop/desktop_changes.h"
#include "desktop/system_events.h"
#include "tray_app/tray_menu.h"

namespace ombrel {

void run_setup(TrayApp& app, const shell::Icon& icon, RefreshMode start_mode) {
    if (auto tray = create_tray_icon(app, icon, start_mode); !tray) log::fatal("Failed to setup app: " + tray.error());
    // Every event that may lead to a picture goes to the feed's owner, which serves them in order.
    FeedOwner& feed = app.feed;
    desktop::watch_desktop_changes([&feed] { feed.desktop_changed(); });
    app.backend.watch_resume([&feed] { feed.woke(); });
    desktop::watch_system_events({[&feed] { feed.woke(); }, [&feed] { feed.network_up(); }},
                                 app.wallpaper.config().service_base_url);
    if (start_mode != RefreshMode::none) feed.restore(start_mode);
}

}  // namespace ombrel
