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
    // The other way round: the exceptions are the only hosts reached through the proxy,
    // every other host straight (KDE's "use proxy settings only for the addresses listed").
    bool exceptions_reversed = false;

    bool operator==(const HttpProxy&) const = default;
};

// The host of an absolute URL, in lower case and without the brackets of an
// IPv6 address; empty when the URL has none.
std::string url_host(std::string_view url);

// Whether a request to `host` (as url_host gives it) goes straight, past the proxy.
bool bypasses_proxy(const std::vector<std::string>& exceptions, std::string_view host);

// The proxy that a request to `url` uses: `proxy.url`, or empty when there is
// no proxy or the exceptions send the URL's host straight.
std::string proxy_url_for(const HttpProxy& proxy, std::string_view url);

// The proxy the environment names for a request to `url`, read as libcurl reads it:
// "<scheme>_proxy" (for a scheme other than http also in capitals), else all_proxy or
// ALL_PROXY; the first of these that is set counts, empty meaning none. The exceptions
// are those of no_proxy or NO_PROXY, separated by commas or blanks.
HttpProxy environment_proxy_for(std::string_view url);

// Whether a proxy URL carries a user name or password ("http://user:secret@host:port").
// Read generously, as a secret must never slip through: everything between "://" and
// the last "@" counts, even where a "#" or "/" in the password breaks the URL.
bool has_credentials(std::string_view proxy_url);

// A proxy URL fit for a log line or a message: "scheme://host:port" without anything after
// the port, and "scheme://***@host:port" when it carries a user name or password; "http"
// when it names no scheme (as the HTTP clients take it). Empty for an empty URL.
std::string proxy_display_name(std::string_view proxy_url);

// What rules a proxy URL out before it is tried (nothing for an empty one, which is no proxy).
enum class ProxyAddressProblem {
    none,
    scheme,   // a scheme other than http, https, socks4, socks4a, socks5 and socks5h ("file://")
    address,  // no host, a port that is not a number from 1 to 65535, a host with characters no name has
};
ProxyAddressProblem proxy_address_problem(std::string_view proxy_url);

}  // namespace ombrel::platform
