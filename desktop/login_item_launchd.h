#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "desktop/login_item.h"

namespace ombrel::desktop {

// Launch at login through a per-user launch agent: a property list in
// ~/Library/LaunchAgents. It is on when the file exists, starts this program and,
// from macOS 13, the system also lets it run (launch_agent_approval.h). A query that
// finds the agent starting another path (the app was moved since) rewrites it for
// this program, unless this copy is translocated or on /Volumes (logged, left alone).
// Enabling replaces the file atomically (or creates it), creating the LaunchAgents
// folder but not its parents, and fails (kind refused) when the system still holds the
// agent switched off afterwards. Enabling is refused while the program runs from a
// translocated copy (a path component "AppTranslocation") or from /Volumes (a disk
// image), whose path would not exist at the next login.
LoginItemMethod launchd_login_item();

// The error of enabling launch at login from a translocated copy.
inline constexpr const char* kTranslocatedAppError =
    "cannot enable launch at login while the app runs from a translocated location; "
    "move it to the Applications folder first";

// The error of enabling launch at login from a mounted volume (a disk image under /Volumes).
inline constexpr const char* kMountedVolumeAppError =
    "cannot enable launch at login while the app runs from a disk image or another volume under /Volumes; "
    "move it to the Applications folder first";

// The error (of kind refused) of enabling launch at login while the user has switched the agent
// off in System Settings (macOS 13 and later): its file is written, but it will not run.
inline constexpr const char* kLoginItemSwitchedOffError =
    "launch at login is switched off in System Settings: allow it under General > Login Items > "
    "Allow in the Background";

// $HOME (or the user database's home)/Library/LaunchAgents/<entry name>.plist
Result<std::string> launch_agent_file_path(const LoginEntry& entry);

// The agent's property list: Label, ProgramArguments, AssociatedBundleIdentifiers (the
// app's identifier, so Login Items on macOS 13+ shows the app's name and icon; left out
// when empty) and RunAtLoad true. Fails when a text holds a character an XML 1.0
// document cannot carry.
Result<std::string> launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments,
                                       const std::string& bundle_id = {});

// The program an agent's property list starts (the first ProgramArguments string), read
// from the XML form launch_agent_plist writes; nullopt when it is not there or not read.
std::optional<std::string> launch_agent_program(std::string_view plist);

}  // namespace ombrel::desktop
