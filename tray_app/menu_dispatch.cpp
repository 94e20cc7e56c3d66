#include "tray_app/menu_dispatch.h"

#include "base/log.h"
#include "base/repeat_limit.h"
#include "tray_app/menu_id_text.h"
#include "tray_app/menu_items.h"

namespace ombrel {

namespace {

// Said at most once a minute: a flood of clicks would otherwise flood the log too.
void warn_dropped(const std::string& id) {
    static RepeatLimit limit;
    warn_within(limit, format_message("Too many menu commands waiting; dropped {}", menu_id_debug_text(id)));
}

}  // namespace

void dispatch_menu_choice(TrayApp& app, CommandLanes& lanes, const std::string& id) {
    const MenuItemRow* item = find_menu_item(id);
    if (item == nullptr || item->command == nullptr) {
        // Answered once the lines before it are.
        lanes.after_all([id] { LOG_WARN("Unhandled menu item: {}", menu_id_debug_text(id)); });
        return;
    }
    if (item->lane == Lane::loop_thread && !app.backend.quit_waits_for_commands()) {
        item->command(app, ModeChoice{});
        return;
    }
    // Checked before the loop-thread step, so a choice is never decided for a command
    // that is then dropped.
    if (!lanes.has_room(item->lane)) {
        warn_dropped(id);
        return;
    }
    const ModeChoice choice = item->on_choice != nullptr ? item->on_choice(app, item->mode) : ModeChoice{};
    if (!lanes.post(item->lane, [&app, item, choice] { item->command(app, choice); })) warn_dropped(id);
}

}  // namespace ombrel
