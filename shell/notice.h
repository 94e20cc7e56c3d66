#pragma once

#include <string>

namespace ombrel::shell {

// Something the user must act on, told once by the desktop's own notification
// means, next to the log line that records it.
struct Notice {
    std::string id;          // which reason, e.g. "choice_not_saved"; stable, for scripts and tests
    std::string title;       // what happened, one short line
    std::string body;        // what to do about it
    std::string action_url;  // opened when the notice is clicked; empty: nothing to open
    // macOS 13 and later: a click opens System Settings › General › Login Items instead (a pane
    // no documented URL names). Other desktops have no such pane and ignore it.
    bool opens_login_items = false;
};

}  // namespace ombrel::shell
