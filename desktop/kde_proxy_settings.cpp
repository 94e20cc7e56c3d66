#include "desktop/kde_proxy_settings.h"

#include <string>

namespace ombrel::desktop {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "http://host 3128", "http://host:3128", "host 3128": a port after a blank is KDE's own form.
std::string proxy_from_entry(std::string_view entry) {
    entry = trimmed(entry);
    int port = 0;
    if (const auto blank = entry.rfind(' '); blank != std::string_view::npos && all_digits(entry.substr(blank + 1))) {
        const std::string_view digits = entry.substr(blank + 1);
        port = digits.size() <= 5 ? std::stoi(std::string(digits)) : 0;
        entry = trimmed(entry.substr(0, blank));
    }
    std::string scheme = "http";
    if (const auto separator = entry.find("://"); separator != std::string_view::npos) {
        scheme = std::string(entry.substr(0, separator));
        entry.remove_prefix(separator + 3);
    }
    while (!entry.empty() && entry.back() == '/') entry.remove_suffix(1);
    // KDE writes "socks://"; its proxies resolve names at the proxy's end.
    if (scheme == "socks" || scheme == "socks5") scheme = "socks5h";
    return proxy_address(entry, port, scheme);
}

// KConfig's forms of true; anything else is false.
bool is_true(std::string_view value) {
    std::string lower(value);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "true" || lower == "1" || lower == "on" || lower == "yes";
}

std::vector<std::string> list_of(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

}  // namespace

DesktopProxySettings parse_kioslaverc(std::string_view text) {
    DesktopProxySettings settings;
    bool in_group = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with("[")) {
            in_group = line == "[Proxy Settings]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_group || equals == std::string_view::npos) continue;
        std::string_view key = trimmed(line.substr(0, equals));
        // "httpProxy[$e]": a key's options in brackets.
        key = key.substr(0, key.find('['));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "ProxyType") {
            settings.mode = value == "1"                   ? DesktopProxySettings::Mode::manual
                            : value == "2" || value == "3" ? DesktopProxySettings::Mode::automatic
                                                           : DesktopProxySettings::Mode::none;
        } else if (key == "httpProxy") {
            settings.http = proxy_from_entry(value);
        } else if (key == "httpsProxy") {
            settings.https = proxy_from_entry(value);
        } else if (key == "socksProxy") {
            settings.socks = proxy_from_entry(value);
        } else if (key == "NoProxyFor") {
            settings.exceptions = list_of(value);
        } else if (key == "ReversedException") {
            settings.exceptions_reversed = is_true(value);
        }
    }
    return settings;
}

}  // namespace ombrel::desktop
