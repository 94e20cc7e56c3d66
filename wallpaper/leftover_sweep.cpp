#include "wallpaper/leftover_sweep.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/directory_files.h"
#include "platform/file_io.h"
#include "state/data_directory.h"
#include "wallpaper/file_name_rule.h"

namespace ombrel {

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is one the writers make: "<temporary prefix><pid>-<n>".
bool temporary_name(std::string_view name) {
    const auto prefix = std::find_if(kTemporaryFilePrefixes.begin(), kTemporaryFilePrefixes.end(),
                                     [&](std::string_view p) { return name.starts_with(p); });
    if (prefix == kTemporaryFilePrefixes.end()) return false;
    name.remove_prefix(prefix->size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1)))
        return false;
    // A process id, so a number that fits one.
    int pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    return error == std::errc() && end == name.data() + dash && pid > 0;
}

}  // namespace

void remove_leftover_temporary_files(const std::string& dir) {
    for (const auto& file : platform::regular_files_in(dir))
        if (temporary_name(file.name)) platform::remove_unless_locked(dir + "/" + file.name);
}

void sweep_leftovers(const DataDirectory& directory) {
    auto dir = get_app_dir(directory);
    if (dir) remove_leftover_temporary_files(dir.value());
}

}  // namespace ombrel
