#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// HOME when it is set and not empty, else the current user's home from the user database.
Result<std::string> user_home_directory();

}  // namespace ombrel::platform
