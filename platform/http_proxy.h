#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrel::platform {

// The proxy one request goes through, with the hosts it is not used for. Both
// HTTP clients take it per request and judge each hop (redirects included)
// against the exceptions themselves, so every system follows one rule.
struct HttpProxy {
    // "http://host:port" for an HTTP proxy (CONNECT for https addresses),
    // "socks5h://host:port" for a SOCKS proxy (libcurl only); empty: no proxy,
    // straight to the server.
    std::string url;
    // Hosts reached straight, without the proxy. Each is one of:
    //   "*"                      every host
    //   "<local>"                a name without a dot ("intranet")
    //   "example.com"            that name and every name under it; a leading
    //                            "." or "*." means the same
    //   "10.*", "*.corp.*"       a pattern where "*" stands for any run of characters
    //   "10.0.0.0/8", "fd00::/8" an address block ("169.254/16": missing parts are 0)
    //   "127.0.0.1", "::1"       one address
    // Compared without regard to ASCII case.
    std::vector<std::string> exceptions;

    bool operator==(const HttpProxy&) const = default;
};

// The error of a request whose proxy answered 407.
inline constexpr std::string_view kProxyWantsPassword = "the proxy asks for a password, which is not supported";

// The host of an absolute URL, in lower case and without the brackets of an
// IPv6 address; empty when the URL has none.
std::string url_host(std::string_view url);

// Whether a request to `host` (as url_host gives it) goes straight, past the proxy.
bool bypasses_proxy(const std::vector<std::string>& exceptions, std::string_view host);

// The proxy that a request to `url` uses: `proxy.url`, or empty when there is
// no proxy or the URL's host is one of the exceptions.
std::string proxy_url_for(const HttpProxy& proxy, std::string_view url);

}  // namespace ombrel::platform
