#include "desktop/launch_agent_approval.h"

namespace ombrel::desktop {

// No system record of launch items to ask here: the file decides.
bool launch_agent_allowed_to_run(const std::string& /*plist_path*/) { return true; }

}  // namespace ombrel::desktop
