#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ombrel::shell {

// A rectangle in the desktop's global coordinates (AppKit's: points, the origin at the bottom left
// of the main screen). Empty when its width or height is not positive.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A screen and, on a screen whose top a camera housing cuts into, the parts of the menu bar
// beside the housing that stay visible (empty on other screens).
struct ScreenPlace {
    Rect frame;
    Rect top_left_area;
    Rect top_right_area;
};

// What the system says of the menu-bar icon, read when the user asks for its menu without
// clicking it (the app opened again).
struct StatusItemPlace {
    bool exists = false;     // the icon has been created
    bool shown = false;      // the menu bar shows it: the user has not removed or switched it off
    bool on_screen = false;  // its window is on screen and not wholly covered
    Rect frame;              // its window's frame
    std::vector<ScreenPlace> screens;
};

// Why the icon's menu cannot be opened under the icon, or nullopt when the icon can be seen
// whole: shown, on screen, inside one screen and, on a screen with a camera housing, beside it
// rather than behind it (where the system puts icons the menu bar has no room for).
std::optional<std::string> why_menu_cannot_open(const StatusItemPlace& place);

}  // namespace ombrel::shell
