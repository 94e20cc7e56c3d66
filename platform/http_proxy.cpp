#include "platform/http_proxy.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace ombrel::platform {

namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "*" stands for any run of characters, everything else for itself.
bool glob_matches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    std::optional<std::size_t> star;  // where the last "*" was, and the text it started at
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star) {
            p = *star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

using Address = std::array<std::uint8_t, 16>;

struct ParsedAddress {
    Address bytes{};
    int bits = 0;  // 32 for IPv4, 128 for IPv6
};

// Dotted IPv4; with `partial`, fewer than four parts stand for the leading ones ("169.254").
std::optional<ParsedAddress> parse_ipv4(std::string_view text, bool partial) {
    ParsedAddress out;
    out.bits = 32;
    int part = 0;
    while (true) {
        if (part == 4 || text.empty()) return std::nullopt;
        unsigned value = 0;
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3)
            value = value * 10 + static_cast<unsigned>(text[digits++] - '0');
        if (digits == 0 || value > 255) return std::nullopt;
        out.bytes[part++] = static_cast<std::uint8_t>(value);
        text.remove_prefix(digits);
        if (text.empty()) break;
        if (text.front() != '.') return std::nullopt;
        text.remove_prefix(1);
    }
    if (part != 4 && !partial) return std::nullopt;
    return out;
}

std::optional<ParsedAddress> parse_ipv6(std::string_view text) {
    std::array<std::uint16_t, 8> groups{};
    int count = 0;
    std::optional<int> gap;  // where "::" stands
    if (text.starts_with("::")) {
        gap = 0;
        text.remove_prefix(2);
    }
    while (!text.empty()) {
        if (count == 8) return std::nullopt;
        unsigned value = 0;
        std::size_t digits = 0;
        while (digits < text.size() && digits < 4) {
            const char c = text[digits];
            int nibble = -1;
            if (c >= '0' && c <= '9') nibble = c - '0';
            if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
            if (nibble < 0) break;
            value = value * 16 + static_cast<unsigned>(nibble);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        groups[count++] = static_cast<std::uint16_t>(value);
        text.remove_prefix(digits);
        if (text.empty()) break;
        if (text.starts_with("::")) {
            if (gap) return std::nullopt;
            gap = count;
            text.remove_prefix(2);
        } else if (text.front() == ':') {
            text.remove_prefix(1);
            if (text.empty()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!gap && count != 8) return std::nullopt;
    ParsedAddress out;
    out.bits = 128;
    const std::size_t missing = static_cast<std::size_t>(8 - count);
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        if (gap && i == *gap) at += missing;
        out.bytes[2 * at] = static_cast<std::uint8_t>(groups[i] >> 8);
        out.bytes[2 * at + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
        ++at;
    }
    return out;
}

std::optional<ParsedAddress> parse_address(std::string_view text, bool partial_ipv4 = false) {
    if (text.find(':') != std::string_view::npos) return parse_ipv6(text);
    return parse_ipv4(text, partial_ipv4);
}

// "10.0.0.0/8" and the like against a literal address; a host name never matches.
bool in_block(std::string_view block, std::string_view host) {
    const std::size_t slash = block.find('/');
    const auto network = parse_address(block.substr(0, slash), true);
    const auto address = parse_address(host);
    if (!network || !address || network->bits != address->bits) return false;
    int prefix = 0;
    const std::string_view length = block.substr(slash + 1);
    if (length.empty() || length.size() > 3) return false;
    for (const char c : length) {
        if (c < '0' || c > '9') return false;
        prefix = prefix * 10 + (c - '0');
    }
    if (prefix > network->bits) return false;
    for (int bit = 0; bit < prefix; ++bit) {
        const int byte = bit / 8;
        const int mask = 0x80 >> (bit % 8);
        if ((network->bytes[byte] & mask) != (address->bytes[byte] & mask)) return false;
    }
    return true;
}

bool matches(std::string_view raw_pattern, std::string_view host) {
    const std::string pattern = lower_ascii(trimmed(raw_pattern));
    if (pattern.empty()) return false;
    if (pattern == "*") return true;
    if (pattern == "<local>")
        return host.find('.') == std::string_view::npos && host.find(':') == std::string_view::npos;
    if (pattern.find('/') != std::string::npos) return in_block(pattern, host);
    std::string_view domain = pattern;
    if (domain.starts_with("*.")) {
        domain.remove_prefix(2);
    } else if (domain.starts_with(".")) {
        domain.remove_prefix(1);
    }
    if (domain.find('*') != std::string_view::npos) return glob_matches(pattern, host);
    // An IPv6 literal may be written with its brackets.
    if (domain.size() > 2 && domain.front() == '[' && domain.back() == ']')
        domain = domain.substr(1, domain.size() - 2);
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

std::string url_host(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    std::string_view authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string() : lower_ascii(authority.substr(1, close - 1));
    }
    return lower_ascii(authority.substr(0, authority.find(':')));
}

bool bypasses_proxy(const std::vector<std::string>& exceptions, std::string_view host) {
    for (const std::string& pattern : exceptions)
        if (matches(pattern, host)) return true;
    return false;
}

std::string proxy_url_for(const HttpProxy& proxy, std::string_view url) {
    if (proxy.url.empty() || bypasses_proxy(proxy.exceptions, url_host(url)) != proxy.exceptions_reversed) return {};
    return proxy.url;
}

HttpProxy environment_proxy_for(std::string_view url) {
    const std::string scheme = lower_ascii(url.substr(0, url.find(':')));
    const std::string own = scheme + "_proxy";
    std::string upper_own = own;
    for (char& c : upper_own)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // libcurl ignores HTTP_PROXY in capitals: a web server's CGI sets it from a request header.
    const char* value = std::getenv(own.c_str());
    if (value == nullptr && scheme != "http") value = std::getenv(upper_own.c_str());
    if (value == nullptr) value = std::getenv("all_proxy");
    if (value == nullptr) value = std::getenv("ALL_PROXY");
    HttpProxy proxy;
    if (value == nullptr || *value == '\0') return proxy;
    proxy.url = value;
    const char* exceptions = std::getenv("no_proxy");
    if (exceptions == nullptr) exceptions = std::getenv("NO_PROXY");
    std::string_view list = exceptions != nullptr ? exceptions : "";
    while (!list.empty()) {
        const std::size_t end = list.find_first_of(", \t");
        if (end != 0) proxy.exceptions.emplace_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return proxy;
}

namespace {

// A proxy URL taken apart generously, for naming it and judging it.
struct ProxyParts {
    std::string_view scheme;     // as written; empty when the URL names none
    bool credentials = false;    // something stands before the last "@"
    std::string_view host_port;  // after the credentials, up to a "/", "?" or "#"
};

ProxyParts proxy_parts(std::string_view url) {
    ProxyParts parts;
    if (const std::size_t separator = url.find("://"); separator != std::string_view::npos) {
        parts.scheme = url.substr(0, separator);
        url.remove_prefix(separator + 3);
    }
    if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) {
        parts.credentials = true;
        url.remove_prefix(at + 1);
    }
    parts.host_port = url.substr(0, url.find_first_of("/?#"));
    return parts;
}

bool is_host_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || static_cast<unsigned char>(c) >= 0x80;  // an international name
}

}  // namespace

bool has_credentials(std::string_view proxy_url) { return proxy_parts(proxy_url).credentials; }

std::string proxy_display_name(std::string_view proxy_url) {
    if (proxy_url.empty()) return {};
    const ProxyParts parts = proxy_parts(proxy_url);
    std::string name(parts.scheme.empty() ? "http" : parts.scheme);
    name += "://";
    if (parts.credentials) name += "***@";
    name += parts.host_port;
    return name;
}

ProxyAddressProblem proxy_address_problem(std::string_view proxy_url) {
    if (proxy_url.empty()) return ProxyAddressProblem::none;  // no proxy: straight to the server
    const std::string scheme = lower_ascii(proxy_parts(proxy_url).scheme);
    bool known = scheme.empty();
    for (const char* supported : {"http", "https", "socks", "socks4", "socks4a", "socks5", "socks5h"})
        known = known || scheme == supported;
    if (!known) return ProxyAddressProblem::scheme;
    // Strictly now: the authority ends at the first "/", "?" or "#", as for any URL.
    std::string_view authority = proxy_url;
    if (const std::size_t separator = authority.find("://"); separator != std::string_view::npos)
        authority.remove_prefix(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || !parse_ipv6(lower_ascii(authority.substr(1, close - 1))))
            return ProxyAddressProblem::address;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(":")) return ProxyAddressProblem::address;
        if (!rest.empty()) port = rest.substr(1);
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
        if (host.empty()) return ProxyAddressProblem::address;
        for (const char c : host)
            if (!is_host_character(c)) return ProxyAddressProblem::address;
    }
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
            return ProxyAddressProblem::address;
        const int number = std::atoi(std::string(port).c_str());
        if (number < 1 || number > 65535) return ProxyAddressProblem::address;
    }
    return ProxyAddressProblem::none;
}

}  // namespace ombrel::platform
