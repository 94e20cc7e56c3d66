#pragma once

#include <string>

namespace ombrel::desktop {

// Whether macOS lets the launch agent whose property list is at `plist_path` start at login.
// From macOS 13 the user can switch an agent off under Login Items while its file stays; there
// an agent the system says waits for the user's approval does not count, and is logged with
// where to give it. Any other answer leaves it to the file: an agent the system has not looked
// at yet (written a moment ago, or outside the user's real LaunchAgents folder, as in the tests)
// is "not registered" or "not found" until launchd reads it at the next login. On macOS 10.13 to 12, and outside macOS,
// the file is the whole setting and this answers true.
bool launch_agent_allowed_to_run(const std::string& plist_path);

}  // namespace ombrel::desktop
