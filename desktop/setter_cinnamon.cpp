/*
 * Sets Cinnamon's background through gsettings, after a probe that answers unavailable on other
 * desktops.
 */
#include "desktop/setter_cinnamon.h"

#include "desktop/desktop_environment.h"
#include "desktop/file_uri.h"
#include "desktop/gsettings_tool.h"

namespace ombrel::desktop {
namespace {

Status cinnamon_probe() {
    if (read_desktop_environment().runs(KnownDesktop::cinnamon)) return {};
    return make_unavailable("not a Cinnamon desktop");
}

Status set_cinnamon_picture(const std::string& path) {
    // The key takes a URI, so the path is converted first; Cinnamon has no second key for a dark
    // style here.
    return set_picture_with_gsettings("org.cinnamon.desktop.background", {{"picture-uri", file_uri(path), false}});
}

}  // namespace

SetterMethod cinnamon_setter() { return {"cinnamon", true, cinnamon_probe, set_cinnamon_picture}; }

}  // namespace ombrel::desktop
