#include "desktop/setter_xfconf.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "base/utf8.h"
#include "desktop/desktop_environment.h"
#include "desktop/picture_program.h"
#include "desktop/program_search.h"
#include "desktop/session_bus.h"
#include "platform/dbus/connection.h"

namespace ombrel::desktop {
namespace {

using platform::dbus::bus_error_text;
using platform::dbus::BusError;
using platform::dbus::Message;

constexpr const char* kTool = "xfconf";
constexpr const char* kService = "org.xfce.Xfconf";
constexpr const char* kObject = "/org/xfce/Xfconf";
constexpr const char* kInterface = "org.xfce.Xfconf";
constexpr const char* kChannel = "xfce4-desktop";
constexpr std::string_view kMonitorPrefix = "/backdrop/screen0/monitor";
constexpr std::string_view kLastImage = "/last-image";
constexpr int kMaxWorkspaces = 64;  // a bound on what a broken setting could make us write

Status xfce_probe() {
    if (read_desktop_environment().runs(KnownDesktop::xfce)) return {};
    return make_unavailable("not an XFCE desktop");
}

bool is_not_found(const BusError& error) {
    return error.has_name("org.xfce.Xfconf.Error.ChannelNotFound") ||
           error.has_name("org.xfce.Xfconf.Error.PropertyNotFound");
}

// Every last-image property under /backdrop; none when the channel or the
// folder does not exist yet.
Result<std::vector<std::string>> existing_last_images(sd_bus* bus) {
    BusError error;
    Message reply;
    int r = sd_bus_call_method(bus, kService, kObject, kInterface, "GetAllProperties", error.get(), reply.out(), "ss",
                               kChannel, "/backdrop");
    if (r < 0) {
        if (is_not_found(error)) return std::vector<std::string>{};
        return setter_failure(kTool, bus_error_text(r, error.get()));
    }
    std::vector<std::string> found;
    r = sd_bus_message_enter_container(reply.get(), 'a', "{sv}");
    while (r >= 0 && (r = sd_bus_message_enter_container(reply.get(), 'e', "sv")) > 0) {
        const char* property = nullptr;
        if ((r = sd_bus_message_read(reply.get(), "s", &property)) < 0) break;
        if (is_last_image_property(property)) found.emplace_back(property);
        if ((r = sd_bus_message_skip(reply.get(), "v")) < 0) break;
        if ((r = sd_bus_message_exit_container(reply.get())) < 0) break;
    }
    if (r < 0) return setter_failure(kTool, "unexpected answer to GetAllProperties: " + bus_error_text(r));
    return found;
}

int workspace_count(sd_bus* bus) {
    BusError error;
    Message reply;
    if (sd_bus_call_method(bus, kService, kObject, kInterface, "GetProperty", error.get(), reply.out(), "ss", "xfwm4",
                           "/general/workspace_count") < 0)
        return 1;
    int count = 0;
    if (sd_bus_message_read(reply.get(), "v", "i", &count) < 0) return 1;
    return std::clamp(count, 1, kMaxWorkspaces);
}

std::vector<std::string> monitor_names() {
    if (const auto xrandr = find_program("xrandr")) {
        auto listed = run_setter_program("xrandr", *xrandr, {"--listactivemonitors"});
        if (listed) {
            auto outputs = active_monitor_outputs(listed.value());
            if (!outputs.empty()) return outputs;
        }
    }
    return {"screen"};
}

std::vector<std::string> new_last_images(sd_bus* bus) {
    const int workspaces = workspace_count(bus);
    std::vector<std::string> properties;
    for (const auto& monitor : monitor_names())
        for (int workspace = 0; workspace < workspaces; ++workspace)
            properties.push_back(std::string(kMonitorPrefix) + monitor + "/workspace" + std::to_string(workspace) +
                                 std::string(kLastImage));
    return properties;
}

Status set_xfce_picture(const std::string& path) {
    if (!is_valid_utf8(path)) return setter_failure(kTool, "the picture's path is not valid UTF-8");
    auto bus = connect_session_bus();
    if (!bus) return setter_failure(kTool, bus.error());

    auto properties = existing_last_images(bus.value().get());
    if (!properties) return properties.error_record();
    if (properties.value().empty()) properties = new_last_images(bus.value().get());

    for (const auto& property : properties.value()) {
        BusError error;
        const int r = sd_bus_call_method(bus.value().get(), kService, kObject, kInterface, "SetProperty", error.get(),
                                         nullptr, "ssv", kChannel, property.c_str(), "s", path.c_str());
        if (r < 0) return setter_failure(kTool, bus_error_text(r, error.get()));
    }
    log_setter_success(kTool);
    return {};
}

}  // namespace

bool is_last_image_property(std::string_view property) {
    if (!property.starts_with(kMonitorPrefix) || !property.ends_with(kLastImage)) return false;
    // What is left is "<output>/workspace<N>".
    std::string_view middle = property.substr(kMonitorPrefix.size());
    if (middle.size() < kLastImage.size()) return false;
    middle.remove_suffix(kLastImage.size());
    const auto slash = middle.find('/');
    if (slash == 0 || slash == std::string_view::npos) return false;
    std::string_view workspace = middle.substr(slash + 1);
    if (!workspace.starts_with("workspace")) return false;
    workspace.remove_prefix(std::strlen("workspace"));
    return !workspace.empty() &&
           std::all_of(workspace.begin(), workspace.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> active_monitor_outputs(std::string_view xrandr_output) {
    // " 0: +*eDP-1 1920/344x1080/193+0+0  eDP-1": index, flags and monitor name,
    // geometry, then the monitor's outputs; xfdesktop names a monitor by its first output.
    std::vector<std::string> outputs;
    std::istringstream lines{std::string(xrandr_output)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index, monitor, geometry, output;
        if (!(words >> index >> monitor >> geometry) || index.empty() || index.back() != ':') continue;
        if (!(words >> output)) output = monitor.substr(std::min(monitor.find_first_not_of("+*"), monitor.size()));
        if (output.empty() || output.find('/') != std::string::npos) continue;
        outputs.push_back(output);
    }
    return outputs;
}

SetterMethod xfconf_setter() { return {xfce_probe, set_xfce_picture}; }

}  // namespace ombrel::desktop
