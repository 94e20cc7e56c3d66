#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "desktop/login_item.h"

namespace ombrel::desktop {

// Launch at login through a per-user launch agent: a property list in
// ~/Library/LaunchAgents. The file's existence is the whole setting; enabling
// writes (or rewrites) it, creating the LaunchAgents folder but not its parents.
LoginItemMethod launchd_login_item();

// $HOME (or the user database's home)/Library/LaunchAgents/<entry name>.plist
Result<std::string> launch_agent_file_path(const LoginEntry& entry);

// The agent's property list: Label, ProgramArguments and RunAtLoad true. Fails
// when a text holds a character an XML 1.0 document cannot carry.
Result<std::string> launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments);

}  // namespace ombrel::desktop
