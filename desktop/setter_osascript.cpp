#include "desktop/setter_osascript.h"

#include <string_view>
#include <utility>

#include "base/log.h"
#include "base/lossy_utf8.h"
#include "desktop/picture_program.h"

namespace ombrel::desktop {
namespace {

// How osascript ends its message when macOS refused the app's Apple events to
// System Events (errAEEventNotPermitted): the user said no to the Automation
// prompt, or switched the app off under Automation later.
constexpr std::string_view kNotPermitted = "(-1743)";

Status run_osascript(const std::string& script, std::chrono::milliseconds time_limit) {
    // From PATH, never through a shell.
    const auto outcome = run_picture_program("osascript", {"-e", script}, time_limit);
    if (!outcome.ok()) return outcome.error_record();
    if (outcome.value().end == platform::ProcessOutcome::End::timed_out)
        return make_error("Failed to set wallpaper on macOS: " + not_finished_text("osascript", time_limit));
    if (!outcome.value().success()) {
        const std::string said = decode_utf8_lossy(outcome.value().stderr_bytes);
        std::string message = format_message("Failed to set wallpaper on macOS: {}", said);
        if (said.find(kNotPermitted) == std::string::npos) return make_error(std::move(message));
        LOG_WARN("{}", kAutomationRefusedAdvice);
        return make_refused(std::move(message));
    }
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
    return {always_applies, [](const std::string& path) { return set_wallpaper(path); }};
}

}  // namespace ombrel::desktop
