/*
 * Sets MATE's background through gsettings, after a probe that answers unavailable on other
 * desktops.
 */
#include "desktop/setter_mate.h"

#include "desktop/desktop_environment.h"
#include "desktop/gsettings_tool.h"

namespace ombrel::desktop {
namespace {

Status mate_probe() {
    if (read_desktop_environment().runs(KnownDesktop::mate)) return {};
    return make_unavailable("not a MATE desktop");
}

Status set_mate_picture(const std::string& path) {
    // The path goes in unconverted, where the GNOME and Cinnamon setters call file_uri first.
    return set_picture_with_gsettings("org.mate.background", {{"picture-filename", path, false}});
}

}  // namespace

SetterMethod mate_setter() { return {"mate", true, mate_probe, set_mate_picture}; }

}  // namespace ombrel::desktop
