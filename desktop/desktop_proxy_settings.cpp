#include "desktop/desktop_proxy_settings.h"

namespace ombrel::desktop {

platform::HttpProxy proxy_for_url(const DesktopProxySettings& settings, std::string_view url) {
    platform::HttpProxy proxy;
    if (settings.mode != DesktopProxySettings::Mode::manual) return proxy;
    const bool https = url.starts_with("https:") || url.starts_with("HTTPS:");
    const std::string& own = https ? settings.https : settings.http;
    const std::string& other = https ? settings.http : settings.https;
    proxy.url = !own.empty() ? own : !other.empty() ? other : settings.socks;
    if (!proxy.url.empty()) {
        proxy.exceptions = settings.exceptions;
        proxy.exceptions_reversed = settings.exceptions_reversed;
    }
    return proxy;
}

std::string proxy_address(std::string_view host, int port, std::string_view scheme) {
    if (host.empty()) return {};
    std::string address;
    if (host.find("://") == std::string_view::npos) {
        address.append(scheme).append("://");
        // A bare IPv6 address (two colons at least: "host:port" has one) needs its brackets.
        const bool bare_ipv6 = host.find(':') != host.rfind(':') && host.front() != '[';
        address.append(bare_ipv6 ? "[" : "").append(host).append(bare_ipv6 ? "]" : "");
    } else {
        address.append(host);
        while (address.size() > 1 && address.back() == '/') address.pop_back();
    }
    if (port > 0) address.append(":").append(std::to_string(port));
    return address;
}

}  // namespace ombrel::desktop
