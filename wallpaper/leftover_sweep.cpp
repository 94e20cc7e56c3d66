#include "wallpaper/leftover_sweep.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/directory_files.h"
#include "state/data_directory.h"
#include "wallpaper/file_name_rule.h"

namespace ombrel {

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer's pid when `name` is "<temporary prefix><pid>-<n>", else nothing.
std::optional<pid_t> writer_of(std::string_view name) {
    const auto prefix = std::find_if(kTemporaryFilePrefixes.begin(), kTemporaryFilePrefixes.end(),
                                     [&](std::string_view p) { return name.starts_with(p); });
    if (prefix == kTemporaryFilePrefixes.end()) return std::nullopt;
    name.remove_prefix(prefix->size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid_text = name.substr(0, dash);
    if (!all_digits(pid_text) || !all_digits(name.substr(dash + 1))) return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0) return std::nullopt;
    return pid;
}

// A process we may not signal still runs; only "no such process" means gone.
bool process_running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

void remove_leftover_temporary_files(const std::string& dir) {
    for (const auto& file : platform::regular_files_in(dir)) {
        const auto writer = writer_of(file.name);
        if (writer && !process_running(*writer)) ::unlink((dir + "/" + file.name).c_str());
    }
}

void sweep_leftovers() {
    auto dir = get_app_dir();
    if (dir) remove_leftover_temporary_files(dir.value());
}

}  // namespace ombrel
