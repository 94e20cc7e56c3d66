#include "state/data_directory.h"

#include <cstdlib>

#include "base/log.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "platform/file_io.h"

namespace ombrel {

namespace {

Result<std::string> home_directory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return make_error("environment variable not found");
    std::string value = home;
    if (!is_valid_utf8(value))
        return make_error(format_message("environment variable was not valid unicode: {}", quote_bytes(value)));
    return value;
}

}  // namespace

std::string join_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

Result<std::string> get_app_dir() {
    auto home = home_directory();
    if (!home) return home;
    std::string path = join_path(home.value(), kDataDirectoryName);
    if (platform::path_exists(path)) return path;

    if (auto created = platform::create_directories(path); !created) return created.error_record();
    LOG_INFO("Created app directory: {}", path);
    return path;
}

}  // namespace ombrel
