#include "desktop/setter_plasmashell.h"

#include "desktop/desktop_environment.h"
#include "desktop/file_uri.h"
#include "desktop/javascript_string.h"
#include "desktop/picture_program.h"
#include "desktop/session_bus.h"
#include "platform/dbus/connection.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "plasmashell";

Status kde_probe() {
    if (read_desktop_environment().runs(KnownDesktop::kde)) return {};
    return make_unavailable("not a KDE Plasma desktop");
}

Status set_plasma_picture(const std::string& path) {
    auto bus = connect_session_bus();
    if (!bus) return setter_failure(kTool, bus.error());
    const std::string script = plasma_wallpaper_script(file_uri(path));
    platform::dbus::BusError error;
    platform::dbus::Message reply;
    const int r = sd_bus_call_method(bus.value().get(), "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell",
                                     "evaluateScript", error.get(), reply.out(), "s", script.c_str());
    if (r < 0) return setter_failure(kTool, platform::dbus::bus_error_text(r, error.get()));
    log_setter_success(kTool);
    return {};
}

}  // namespace

std::string plasma_wallpaper_script(const std::string& image_uri) {
    // Plain ES5 (var, indexed loop): older Plasma script engines know no more.
    return "var allDesktops = desktops();\n"
           "for (var i = 0; i < allDesktops.length; i++) {\n"
           "    var d = allDesktops[i];\n"
           "    d.wallpaperPlugin = \"org.kde.image\";\n"
           "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
           "    d.writeConfig(\"Image\", " +
           javascript_string_literal(image_uri) +
           ");\n"
           "}\n";
}

SetterMethod plasmashell_setter() { return {kde_probe, set_plasma_picture}; }

}  // namespace ombrel::desktop
