#pragma once

#include <string_view>

#include "desktop/desktop_proxy_settings.h"

namespace ombrel::desktop {

// The settings in the text of KDE's kioslaverc, group [Proxy Settings]: `ProxyType`
// (0 none, 1 manual, 2 script, 3 discovery, 4 the environment's variables, which are
// unset when this is asked), `httpProxy`, `httpsProxy`, `socksProxy` ("http://host port",
// Plasma 5's form, or "http://host:port"), `NoProxyFor` (a comma-separated list) and
// `ReversedException` (true: the proxy serves only the hosts of NoProxyFor).
DesktopProxySettings parse_kioslaverc(std::string_view text);

}  // namespace ombrel::desktop
