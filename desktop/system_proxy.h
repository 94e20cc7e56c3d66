#pragma once

#include <optional>
#include <string>

#include "platform/http_proxy.h"

namespace ombrel::desktop {

// The proxy the system's own settings give a request to `url`, read afresh on
// every call, so a change of the settings applies to the next request. nullopt
// leaves the choice to the HTTP client (platform::HttpRequest::proxy unset).
//   Linux: a proxy variable of the environment comes first (nullopt: libcurl reads
//     it); else KDE's kioslaverc in a KDE session, or GNOME's settings (read with
//     `gsettings`) in a session of the GNOME family, Cinnamon or MATE. Their
//     automatic configuration (a script or discovery) is not followed, which is
//     logged once; requests then go straight to the server.
//   macOS: the environment's variables likewise, else the system's settings,
//     configuration scripts included.
//   Windows: Internet Options, with automatic detection and configuration scripts.
std::optional<platform::HttpProxy> system_proxy_for(const std::string& url);

}  // namespace ombrel::desktop
