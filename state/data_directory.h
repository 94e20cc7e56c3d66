#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel {

// Name of the hidden data directory inside the user's home.
inline constexpr std::string_view kDataDirectoryName = ".ombrel-wallpaper-client";

// Joins with one "/" between, none when `dir` is empty or already ends with "/".
std::string join_path(std::string_view dir, std::string_view name);

// The data directory under $HOME, created with its parents when nothing is
// there yet. Whatever already exists at the path is taken as the directory.
Result<std::string> get_app_dir();

// The log file of a program without standard error (the Windows edition
// started from the Start menu or at login), in the data directory; nothing is
// created here.
Result<std::string> log_file_path();

}  // namespace ombrel
