/*
 * Sets the background of GNOME-family desktops through gsettings, after a probe that answers
 * unavailable elsewhere.
 */
#include "desktop/setter_gnome.h"

#include "desktop/desktop_environment.h"
#include "desktop/file_uri.h"
#include "desktop/gsettings_tool.h"

namespace ombrel::desktop {
namespace {

Status gnome_probe() {
    if (read_desktop_environment().runs(KnownDesktop::gnome_family)) return {};
    return make_unavailable("not a GNOME-family desktop");
}

Status set_gnome_picture(const std::string& path) {
    // One URI serves both keys, so light and dark styles show the same picture; true marks the key
    // that older schemas lack.
    const std::string uri = file_uri(path);
    return set_picture_with_gsettings("org.gnome.desktop.background",
                                      {{"picture-uri", uri, false}, {"picture-uri-dark", uri, true}});
}

}  // namespace

SetterMethod gnome_setter() { return {"gnome", true, gnome_probe, set_gnome_picture}; }

}  // namespace ombrel::desktop
