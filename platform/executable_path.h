#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// Absolute path of the running executable with symbolic links resolved.
Result<std::string> executable_path();

}  // namespace ombrel::platform
