/*
 * Resolves a program name to an executable path by walking PATH from left to right; the first
 * match wins.
 */
#include "desktop/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace ombrel::desktop {
namespace {

bool is_executable_file(const std::string& path) {
    // Directories usually carry execute permission too, so access() alone would accept one; stat()
    // follows symbolic links, so a link to a program counts.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return is_executable_file(path) ? std::optional<std::string>(path) : std::nullopt;
    }
    const char* search = std::getenv("PATH");
    // The C library's default search path when PATH is unset.
    std::string_view entries = search != nullptr ? search : "/bin:/usr/bin";
    while (true) {
        const auto colon = entries.find(':');
        // Without a colon this takes the whole remainder. For /a::/b the entries are /a, the
        // current directory and /b.
        const std::string_view entry = entries.substr(0, colon);
        std::string candidate = (entry.empty() ? std::string(".") : std::string(entry)) + "/" + std::string(name);
        if (is_executable_file(candidate)) return candidate;
        // Checked after the candidate, so the last entry is tried too.
        if (colon == std::string_view::npos) return std::nullopt;
        entries.remove_prefix(colon + 1);
    }
}

}  // namespace ombrel::desktop
