#include "desktop/desktop_environment.h"

#include <cstdlib>
#include <span>

#include "base/format.h"

namespace ombrel::desktop {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// The names each desktop puts in XDG_CURRENT_DESKTOP. Budgie and Pantheon keep
// their pictures in GNOME's settings; Cinnamon calls itself X-Cinnamon.
constexpr std::string_view kGnomeFamily[] = {"GNOME", "Unity", "Budgie", "Pantheon"};
constexpr std::string_view kCinnamon[] = {"X-Cinnamon", "Cinnamon"};
constexpr std::string_view kMate[] = {"MATE"};
constexpr std::string_view kXfce[] = {"XFCE"};
constexpr std::string_view kKde[] = {"KDE"};

std::span<const std::string_view> names_of(KnownDesktop desktop) {
    switch (desktop) {
        case KnownDesktop::gnome_family: return kGnomeFamily;
        case KnownDesktop::cinnamon: return kCinnamon;
        case KnownDesktop::mate: return kMate;
        case KnownDesktop::xfce: return kXfce;
        case KnownDesktop::kde: return kKde;
    }
    return {};
}

constexpr KnownDesktop kKnownDesktops[] = {KnownDesktop::gnome_family, KnownDesktop::cinnamon, KnownDesktop::mate,
                                           KnownDesktop::xfce, KnownDesktop::kde};

const char* set_or_unset(bool set) { return set ? "set" : "unset"; }

}  // namespace

bool DesktopEnvironment::lists(std::string_view name) const {
    if (!current_desktop) return false;
    std::string_view rest = *current_desktop;
    while (true) {
        const auto colon = rest.find(':');
        if (equal_ignoring_ascii_case(rest.substr(0, colon), name)) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

bool DesktopEnvironment::runs(KnownDesktop desktop) const {
    for (const std::string_view name : names_of(desktop))
        if (lists(name)) return true;
    return false;
}

bool DesktopEnvironment::runs_known_desktop() const {
    for (const KnownDesktop desktop : kKnownDesktops)
        if (runs(desktop)) return true;
    return false;
}

bool DesktopEnvironment::plain_x11() const {
    return x11_display && !wayland_display && !sway_socket && !runs_known_desktop();
}

DesktopEnvironment read_desktop_environment() {
    DesktopEnvironment environment;
    environment.current_desktop = variable("XDG_CURRENT_DESKTOP");
    environment.sway_socket = variable("SWAYSOCK").has_value();
    environment.wayland_display = variable("WAYLAND_DISPLAY").has_value();
    environment.x11_display = variable("DISPLAY").has_value();
    return environment;
}

std::string describe(const DesktopEnvironment& environment) {
    const std::string desktop = environment.current_desktop ? "XDG_CURRENT_DESKTOP=" + *environment.current_desktop
                                                            : std::string("XDG_CURRENT_DESKTOP unset");
    return format_message("{}, SWAYSOCK {}, WAYLAND_DISPLAY {}, DISPLAY {}", desktop,
                          set_or_unset(environment.sway_socket), set_or_unset(environment.wayland_display),
                          set_or_unset(environment.x11_display));
}

Status plain_x11_probe() {
    if (read_desktop_environment().plain_x11()) return {};
    return make_unavailable("not a plain X11 session");
}

std::string no_supported_desktop_text(const DesktopEnvironment& environment) {
    return "no supported desktop found (" + describe(environment) + ")";
}

}  // namespace ombrel::desktop
