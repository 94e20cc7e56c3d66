#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// The system's description of an error number, as strerror gives it, but safe to
// call from several threads at once (strerror may share one buffer between them).
std::string error_text(int errnum);

// An error whose message is the system's description of `errnum`, and nothing
// else. A full disk or quota (ENOSPC, EDQUOT) is of the kind no_space.
AppError os_error(int errnum);

}  // namespace ombrel::platform
