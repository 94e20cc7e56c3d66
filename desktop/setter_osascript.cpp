#include "desktop/setter_osascript.h"

#include <chrono>

#include "base/log.h"
#include "base/lossy_utf8.h"
#include "desktop/setter_program.h"
#include "platform/child_process.h"

namespace ombrel::desktop {
namespace {

Status run_osascript(const std::string& script, std::chrono::milliseconds time_limit) {
    platform::ProcessOptions options;
    options.program = "osascript";  // from PATH, never through a shell
    options.args = {"-e", script};
    options.stdout_to = platform::ChildStream::null_device;
    options.stderr_to = platform::ChildStream::capture;
    options.time_limit = time_limit;

    const auto outcome = platform::run_process(options);
    if (!outcome.ok()) return outcome.error_record();
    if (outcome.value().end == platform::ProcessOutcome::End::timed_out)
        return make_error(format_message("Failed to set wallpaper on macOS: osascript did not finish within {}",
                                         describe_time_limit(time_limit)));
    if (!outcome.value().success())
        return make_error(
            format_message("Failed to set wallpaper on macOS: {}", decode_utf8_lossy(outcome.value().stderr_bytes)));
    LOG_INFO("Wallpaper set successfully on macOS");
    return {};
}

}  // namespace

std::string applescript_for_path(const std::string& path) {
    std::string quoted;
    quoted.reserve(path.size() + 8);
    for (char c : path) {
        if (c == '\\' || c == '"') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return "tell application \"System Events\" to tell every desktop to set picture to \"" + quoted + "\"";
}

Status set_wallpaper(const std::string& path) { return set_wallpaper(path, kSetWallpaperTimeLimit); }

Status set_wallpaper(const std::string& path, std::chrono::milliseconds time_limit) {
    return run_osascript(applescript_for_path(path), time_limit);
}

SetterMethod osascript_setter() {
    return {"osascript", true, always_applies, [](const std::string& path) { return set_wallpaper(path); }};
}

}  // namespace ombrel::desktop
