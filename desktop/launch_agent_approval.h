#pragma once

#include <string>

namespace ombrel::desktop {

// What macOS's record of login items says of a launch agent.
enum class AgentApproval {
    file_decides,  // nothing holds it back: its file is the whole setting
    switched_off,  // the user switched it off in System Settings: it waits for approval
};

// From macOS 13 the user can switch an agent off under Login Items while its file stays; then
// the system reports it as waiting for the user's approval, also right after its file has been
// written again. Any other answer leaves it to the file: an agent the system has not looked at
// yet (written a moment ago, or outside the user's real LaunchAgents folder, as in the tests) is
// "not registered" or "not found" until launchd reads it at the next login. On macOS 10.13 to 12,
// and outside macOS, the file is the whole setting.
AgentApproval launch_agent_approval(const std::string& plist_path);

}  // namespace ombrel::desktop
