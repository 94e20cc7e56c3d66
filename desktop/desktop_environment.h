#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::desktop {

// The desktops that have a picture method of their own, as XDG_CURRENT_DESKTOP names them.
enum class KnownDesktop { gnome_family, cinnamon, mate, xfce, kde };

// What the session's environment says about the desktop, read afresh by every
// call of read_desktop_environment(): nothing is cached, so a change of the
// environment shows at the next picture.
struct DesktopEnvironment {
    std::optional<std::string> current_desktop;  // XDG_CURRENT_DESKTOP, a colon-separated list
    bool sway_socket = false;                    // SWAYSOCK set and not empty
    bool wayland_display = false;                // WAYLAND_DISPLAY set and not empty
    bool x11_display = false;                    // DISPLAY set and not empty

    // Whether one entry of XDG_CURRENT_DESKTOP equals `name`, ignoring ASCII case.
    bool lists(std::string_view name) const;
    bool runs(KnownDesktop desktop) const;
    bool runs_known_desktop() const;
    // An X server with none of the known desktops and no Wayland compositor on top.
    bool plain_x11() const;
};

DesktopEnvironment read_desktop_environment();

// "XDG_CURRENT_DESKTOP=foo, SWAYSOCK unset, WAYLAND_DISPLAY set, DISPLAY unset"
std::string describe(const DesktopEnvironment& environment);

// The probe of the plain-X11 methods: applies when the environment read now is plain_x11().
Status plain_x11_probe();

// "no supported desktop found (" + describe(environment) + ")"
std::string no_supported_desktop_text(const DesktopEnvironment& environment);

}  // namespace ombrel::desktop
