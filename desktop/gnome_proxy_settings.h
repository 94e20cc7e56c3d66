#pragma once

#include <optional>
#include <string_view>

#include "desktop/desktop_proxy_settings.h"

namespace ombrel::desktop {

// The GSettings schema of the GNOME family's proxy settings (also Cinnamon's and MATE's),
// with its children .http, .https and .socks.
inline constexpr std::string_view kGnomeProxySchema = "org.gnome.system.proxy";

// The settings in the output of `gsettings list-recursively org.gnome.system.proxy`:
// one "SCHEMA KEY VALUE" line per key, each value in GVariant's text form. Keys
// the listing lacks keep their defaults. nullopt when no line is of that schema.
std::optional<DesktopProxySettings> parse_gnome_proxy_listing(std::string_view listing);

}  // namespace ombrel::desktop
