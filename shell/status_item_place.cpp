#include "shell/status_item_place.h"

#include <algorithm>

namespace ombrel::shell {

namespace {

// Window frames and screen areas come from floating-point sums; half a point is no real overlap.
constexpr double kSlack = 0.5;

bool empty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Beside the housing: within the columns of one of the visible areas. The icon's window may be
// taller or shorter than the area (the menu bar's height differs from the housing's), so only
// its columns are compared, and it must reach into the area's rows.
bool beside(const Rect& item, const Rect& area) {
    if (empty(area)) return false;
    const bool columns = item.x >= area.x - kSlack && item.x + item.width <= area.x + area.width + kSlack;
    const bool rows = item.y < area.y + area.height && item.y + item.height > area.y;
    return columns && rows;
}

}  // namespace

std::optional<std::string> why_menu_cannot_open(const StatusItemPlace& place) {
    if (!place.exists) return "the menu-bar icon has not been made yet";
    if (!place.shown) return "the menu-bar icon is switched off (removed from the menu bar, or off in its settings)";
    if (!place.on_screen || empty(place.frame))
        return "the menu-bar icon is not on screen (hidden for want of room, or off in the menu bar's settings)";
    const auto screen = std::find_if(place.screens.begin(), place.screens.end(),
                                     [&](const ScreenPlace& s) { return inside(place.frame, s.frame); });
    if (screen == place.screens.end()) return "the menu-bar icon lies outside every screen";
    const bool housing = !empty(screen->top_left_area) || !empty(screen->top_right_area);
    if (housing && !beside(place.frame, screen->top_left_area) && !beside(place.frame, screen->top_right_area))
        return "the menu-bar icon is behind the camera housing: the menu bar has no room for it";
    return std::nullopt;
}

}  // namespace ombrel::shell
