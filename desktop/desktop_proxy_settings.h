#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http_proxy.h"

namespace ombrel::desktop {

// What a Linux desktop's own proxy settings say (GNOME's or KDE's), before the
// address of a request is known.
struct DesktopProxySettings {
    enum class Mode {
        none,       // straight to the server
        manual,     // the proxies below
        automatic,  // a configuration script (PAC) or discovery, which is not followed
    };
    Mode mode = Mode::none;
    // Proxy URLs ("http://host:port", "socks5h://host:port"); empty: not set.
    std::string http;
    std::string https;
    std::string socks;
    std::vector<std::string> exceptions;  // as platform::HttpProxy takes them
    bool exceptions_reversed = false;     // the proxy serves only the exceptions' hosts

    bool operator==(const DesktopProxySettings&) const = default;
};

// The proxy of a request to `url`: in manual mode the proxy set for the URL's
// scheme, else the other HTTP proxy (one filled in serves both), else the SOCKS
// proxy; no proxy in the other modes or when none is set.
platform::HttpProxy proxy_for_url(const DesktopProxySettings& settings, std::string_view url);

// The proxy URL of a host and port as the settings hold them: "http://host:port",
// with `scheme` when the host names none (an IPv6 address in brackets). Port 0
// leaves the port to the HTTP client. Empty for an empty host.
std::string proxy_address(std::string_view host, int port, std::string_view scheme = "http");

}  // namespace ombrel::desktop
