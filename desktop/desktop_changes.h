#pragma once

#include <functional>

namespace ombrel::desktop {

// Calls on_change, on the main thread, whenever the desktop may show a picture other than
// the one last set: another Space became active, or displays were added, removed or
// rearranged (macOS sets a picture on each display's current Space only). Elsewhere nothing
// is watched. Call once, on the main thread, once the application runs; the watch lasts as
// long as the process.
void watch_desktop_changes(const std::function<void()>& on_change);

}  // namespace ombrel::desktop
