#include "desktop/launch_agent_approval.h"

namespace ombrel::desktop {

// No system record of launch items to ask here: the file decides.
AgentApproval launch_agent_approval(const std::string& /*plist_path*/) { return AgentApproval::file_decides; }

}  // namespace ombrel::desktop
