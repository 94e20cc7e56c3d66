#include "state/data_directory.h"

#include "base/log.h"
#include "platform/file_io.h"
#include "platform/host_system.h"

namespace ombrel {

namespace {

// "/…", or on Windows "C:\…", "C:/…" or "\\server\…": a relative home would put the
// data directory wherever the program was started, and file URIs on a host of its name.
bool is_absolute_path(std::string_view path) {
    if (path.starts_with('/') || path.starts_with("\\\\")) return true;
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::string join_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

DataDirectory DataDirectory::in_home() {
    auto home = platform::data_home_directory();
    if (!home) return DataDirectory(home.error_record());
    if (!is_absolute_path(home.value())) return DataDirectory(make_error("environment variable not found"));
    return DataDirectory(join_path(home.value(), kDataDirectoryName));
}

Result<std::string> DataDirectory::file(std::string_view name) const {
    if (!path_) return path_.error_record();
    return join_path(path_.value(), name);
}

Result<std::string> get_app_dir(const DataDirectory& directory) {
    const auto& path = directory.path();
    if (!path) return path;
    if (platform::path_exists(path.value())) return path;

    if (auto created = platform::create_directories(path.value()); !created) return created.error_record();
    LOG_INFO("Created app directory: {}", path.value());
    return path;
}

}  // namespace ombrel
