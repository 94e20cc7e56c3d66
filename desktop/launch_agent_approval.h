#pragma once

#include <string>

namespace ombrel::desktop {

// Whether macOS lets the launch agent whose property list is at `plist_path` start at login.
// From macOS 13 the user can switch an agent off under Login Items while its file stays; there
// the system's own record decides (only an enabled agent counts), and an agent that waits for
// the user's approval is logged with where to give it. On macOS 10.13 to 12, and outside macOS,
// the file is the whole setting and this answers true.
bool launch_agent_allowed_to_run(const std::string& plist_path);

}  // namespace ombrel::desktop
