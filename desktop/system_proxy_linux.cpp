#include <chrono>
#include <cstdlib>
#include <mutex>

#include "base/log.h"
#include "desktop/desktop_environment.h"
#include "desktop/gnome_proxy_settings.h"
#include "desktop/kde_proxy_settings.h"
#include "desktop/proxy_variables.h"
#include "desktop/system_proxy.h"
#include "platform/child_process.h"
#include "platform/file_io.h"
#include "platform/host_system.h"

namespace ombrel::desktop {
namespace {

// gsettings answers in milliseconds; a stuck one must not hold the update for long.
constexpr std::chrono::seconds kReadTimeLimit{10};
constexpr std::size_t kMaxSettingsBytes = std::size_t{1024} * 1024;

std::optional<DesktopProxySettings> gnome_settings() {
    platform::ProcessOptions options;
    options.program = "gsettings";
    options.args = {"list-recursively", std::string(kGnomeProxySchema)};
    options.stdout_to = platform::ChildStream::capture;
    options.time_limit = kReadTimeLimit;
    const auto run = platform::run_process(options);
    // No gsettings, or no such schema: the desktop keeps no proxy settings there.
    if (!run || !run.value().success()) return std::nullopt;
    return parse_gnome_proxy_listing(run.value().stdout_bytes);
}

std::optional<DesktopProxySettings> kde_settings() {
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        auto home = platform::user_home_directory();
        if (!home) return std::nullopt;
        folder = home.value() + "/.config";
    }
    const auto text = platform::read_small_file(folder + "/kioslaverc", kMaxSettingsBytes);
    if (!text) return std::nullopt;  // never saved: no proxy
    return parse_kioslaverc(text.value());
}

}  // namespace

std::optional<platform::HttpProxy> system_proxy_for(const std::string& url) {
    if (environment_names_a_proxy()) return std::nullopt;
    const DesktopEnvironment environment = read_desktop_environment();
    std::optional<DesktopProxySettings> settings;
    if (environment.runs(KnownDesktop::kde)) {
        settings = kde_settings();
    } else if (environment.runs(KnownDesktop::gnome_family) || environment.runs(KnownDesktop::cinnamon) ||
               environment.runs(KnownDesktop::mate)) {
        settings = gnome_settings();
    }
    if (!settings) return std::nullopt;
    if (settings->mode == DesktopProxySettings::Mode::automatic) {
        // Evaluating a script would take a JavaScript engine, several times the program's own memory.
        static std::once_flag logged;
        std::call_once(logged, [] {
            LOG_INFO("The desktop's automatic proxy configuration is not followed; requests go straight to the server");
        });
    }
    return proxy_for_url(*settings, url);
}

}  // namespace ombrel::desktop
