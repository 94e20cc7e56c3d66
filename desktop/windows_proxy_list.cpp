#include "desktop/windows_proxy_list.h"

#include <string>
#include <vector>

namespace ombrel::desktop {
namespace {

std::vector<std::string_view> entries_of(std::string_view list) {
    std::vector<std::string_view> out;
    while (!list.empty()) {
        const std::size_t end = list.find_first_of("; \t\r\n");
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty()) out.push_back(entry);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return out;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "host:port" or "http://host:port/" as "http://host:port".
std::string address_of(std::string_view entry) {
    if (const auto separator = entry.find("://"); separator != std::string_view::npos)
        entry.remove_prefix(separator + 3);
    while (!entry.empty() && entry.back() == '/') entry.remove_suffix(1);
    return entry.empty() ? std::string() : "http://" + std::string(entry);
}

}  // namespace

platform::HttpProxy windows_proxy_for_url(std::string_view proxies, std::string_view bypass, std::string_view url) {
    const std::string scheme = lower_ascii(url.substr(0, url.find(':')));
    std::string named, unnamed;
    for (const std::string_view entry : entries_of(proxies)) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            if (unnamed.empty()) unnamed = address_of(entry);
        } else if (named.empty() && lower_ascii(entry.substr(0, equals)) == scheme) {
            named = address_of(entry.substr(equals + 1));
        }
    }
    platform::HttpProxy proxy;
    proxy.url = !named.empty() ? named : unnamed;
    if (!proxy.url.empty())
        for (const std::string_view pattern : entries_of(bypass)) proxy.exceptions.emplace_back(pattern);
    return proxy;
}

}  // namespace ombrel::desktop
