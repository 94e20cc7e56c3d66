#include "platform/running_children.h"

namespace ombrel::platform {

// The Windows edition starts no helper programs: there is nothing to end.
void end_child_processes() {}

}  // namespace ombrel::platform
