#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "desktop/login_item.h"

namespace ombrel::desktop {

// Launch at login through a per-user launch agent: a property list in
// ~/Library/LaunchAgents. It is on when the file exists and, from macOS 13, the
// system also lets it run (launch_agent_approval.h); enabling replaces the file
// atomically (or creates it), creating the LaunchAgents folder but not its parents. Enabling is refused while the
// program runs from a translocated copy (a path component "AppTranslocation"), whose path would not exist at the next
// login.
LoginItemMethod launchd_login_item();

// The error of enabling launch at login from a translocated copy.
inline constexpr const char* kTranslocatedAppError =
    "cannot enable launch at login while the app runs from a translocated location; "
    "move it to the Applications folder first";

// $HOME (or the user database's home)/Library/LaunchAgents/<entry name>.plist
Result<std::string> launch_agent_file_path(const LoginEntry& entry);

// The agent's property list: Label, ProgramArguments and RunAtLoad true. Fails
// when a text holds a character an XML 1.0 document cannot carry.
Result<std::string> launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments);

}  // namespace ombrel::desktop
