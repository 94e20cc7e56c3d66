#include "desktop/desktop_changes.h"

namespace ombrel::desktop {

// The desktops of other systems keep one picture across workspaces and new displays.
void watch_desktop_changes(const std::function<void()>& /*on_change*/) {}

}  // namespace ombrel::desktop
