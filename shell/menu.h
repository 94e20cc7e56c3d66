#pragma once

#include <string>
#include <vector>

namespace ombrel::shell {

// One plain menu item: no shortcut, no icon, no submenu, no native check state.
struct MenuItem {
    std::string id;
    std::string label;
    bool enabled = true;
};

using MenuModel = std::vector<MenuItem>;

}  // namespace ombrel::shell
