#include "state/data_directory.h"

#include "base/log.h"
#include "platform/file_io.h"
#include "platform/host_system.h"

namespace ombrel {

std::string join_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

Result<std::string> get_app_dir() {
    auto home = platform::data_home_directory();
    if (!home) return home;
    std::string path = join_path(home.value(), kDataDirectoryName);
    if (platform::path_exists(path)) return path;

    if (auto created = platform::create_directories(path); !created) return created.error_record();
    LOG_INFO("Created app directory: {}", path);
    return path;
}

Result<std::string> log_file_path() {
    auto home = platform::data_home_directory();
    if (!home) return home;
    return join_path(join_path(home.value(), kDataDirectoryName), "ombrel-wallpaper-client.log");
}

}  // namespace ombrel
