#include "app/setup.h"

#include "base/log.h"
#include "desktop/desktop_changes.h"
#include "desktop/system_events.h"
#include "tray_app/menu_commands.h"
#include "tray_app/picture_reapply.h"
#include "tray_app/tray_menu.h"

namespace ombrel {

void run_setup(TrayApp& app, CommandThread& commands, const shell::Icon& icon, RefreshMode start_mode) {
    if (auto tray = create_tray_icon(app, icon, start_mode); !tray) log::fatal("Failed to setup app: " + tray.error());
    // Lives as long as the process, like the watch.
    auto* reapply = new PictureReapply(app.refresh, app.wallpaper);
    desktop::watch_desktop_changes([reapply] { reapply->desktop_changed(); });
    // A wake or a network that came back brings the chosen feed up to date at once.
    FeedCatchUp& catch_up = app.catch_up;
    app.backend.watch_resume([&catch_up] { catch_up.woke(); });
    desktop::watch_system_events({[&catch_up] { catch_up.woke(); }, [&catch_up] { catch_up.network_up(); }},
                                 app.wallpaper.config().service_base_url);
    if (start_mode == RefreshMode::none) return;
    const std::uint64_t generation = app.refresh.generation();
    commands.post([&app, start_mode, generation] { restore_refresh_mode(app, start_mode, generation); });
}

}  // namespace ombrel
