#include "platform/std_streams.h"

namespace ombrel::platform {

// Windows hands a program without a console no standard handles at all, and
// the C runtime then writes to nothing without failing; no pipe signal exists.
void reopen_closed_std_streams() {}

void ignore_sigpipe() {}

}  // namespace ombrel::platform
