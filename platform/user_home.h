#pragma once

#include <string>

#include "base/result.h"

namespace ombrel::platform {

// HOME when it is set and not empty, else the current user's home from the user database.
Result<std::string> user_home_directory();

// The folder that holds the program's data directory: HOME exactly as the
// environment gives it (an error when it is unset or not UTF-8); on Windows the
// user's profile folder.
Result<std::string> data_home_directory();

}  // namespace ombrel::platform
