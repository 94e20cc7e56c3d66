#include "platform/end_child_processes.h"

namespace ombrel::platform {

// The Windows edition starts no helper programs: there is nothing to end.
void end_child_processes() {}

}  // namespace ombrel::platform
