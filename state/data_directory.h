#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel {

// Name of the hidden data directory inside the user's home.
inline constexpr std::string_view kDataDirectoryName = ".ombrel-wallpaper-client";

// Joins with one "/" between, none when `dir` is empty or already ends with "/".
std::string join_path(std::string_view dir, std::string_view name);

// Where the data directory is: found once at start and handed to whatever keeps
// files there, or the reason there is none (then every use fails with it).
class DataDirectory {
public:
    // Under HOME (on Windows the user's profile folder). A HOME that is unset,
    // empty or not an absolute path is no home: "environment variable not found".
    static DataDirectory in_home();
    // At `path` exactly.
    explicit DataDirectory(std::string path) : path_(std::move(path)) {}
    explicit DataDirectory(AppError none) : path_(std::move(none)) {}

    // The path, or why there is none; nothing is created.
    const Result<std::string>& path() const { return path_; }
    // The path of `name` in the directory; nothing is created.
    Result<std::string> file(std::string_view name) const;

private:
    Result<std::string> path_;
};

// The data directory, created with its parents when nothing is there yet, so one
// removed while the program runs comes back at its next use. Whatever already
// exists at the path is taken as the directory.
Result<std::string> get_app_dir(const DataDirectory& directory);

// The log file of a program without standard error (the Windows edition
// started from the Start menu or at login), in the data directory.
inline constexpr std::string_view kLogFileName = "ombrel-wallpaper-client.log";

}  // namespace ombrel
