#include "desktop/gnome_proxy_settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ombrel::desktop {
namespace {

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | ((code >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One quoted string literal at the start of `text` ('…' or "…", backslash escapes as
// GVariant prints them), consumed from `text`; nullopt when there is none.
std::optional<std::string> take_string(std::string_view& text) {
    if (text.empty() || (text.front() != '\'' && text.front() != '"')) return std::nullopt;
    const char quote = text.front();
    std::string out;
    std::size_t i = 1;
    for (; i < text.size() && text[i] != quote; ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char escaped = text[++i];
        switch (escaped) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'b': out.push_back('\b'); break;
            case 'a': out.push_back('\a'); break;
            case 'u':
            case 'U': {
                const std::size_t digits = escaped == 'u' ? 4 : 8;
                std::uint32_t code = 0;
                std::size_t taken = 0;
                for (; taken < digits && i + 1 < text.size() && hex_digit(text[i + 1]) >= 0; ++taken)
                    code = code * 16 + static_cast<std::uint32_t>(hex_digit(text[++i]));
                append_utf8(out, code);
                break;
            }
            default: out.push_back(escaped);
        }
    }
    if (i >= text.size()) return std::nullopt;  // no closing quote
    text.remove_prefix(i + 1);
    return out;
}

// A string, or the strings of an array ("@as []" when empty).
std::vector<std::string> strings_of(std::string_view value) {
    std::vector<std::string> out;
    value = skip_blanks(value);
    if (value.starts_with("@as")) value = skip_blanks(value.substr(3));
    if (!value.starts_with("[")) {
        if (auto single = take_string(value)) out.push_back(std::move(*single));
        return out;
    }
    value.remove_prefix(1);
    while (true) {
        value = skip_blanks(value);
        auto item = take_string(value);
        if (!item) break;
        out.push_back(std::move(*item));
        value = skip_blanks(value);
        if (!value.starts_with(",")) break;
        value.remove_prefix(1);
    }
    return out;
}

std::string string_of(std::string_view value) {
    auto strings = strings_of(value);
    return strings.empty() ? std::string() : std::move(strings.front());
}

// A port number, after a type word such as "uint32" when GVariant prints one; 0 for none.
int number_of(std::string_view value) {
    const std::size_t first = value.find_first_of("0123456789");
    if (first == std::string_view::npos) return 0;
    long number = 0;
    for (const char c : value.substr(first)) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > 65535) return 0;
    }
    return static_cast<int>(number);
}

struct Endpoint {
    std::string host;
    int port = 0;
};

}  // namespace

std::optional<DesktopProxySettings> parse_gnome_proxy_listing(std::string_view listing) {
    DesktopProxySettings settings;
    Endpoint http, https, socks;
    bool seen = false;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);

        const std::size_t schema_end = line.find(' ');
        if (schema_end == std::string_view::npos) continue;
        const std::string_view schema = line.substr(0, schema_end);
        line = skip_blanks(line.substr(schema_end));
        const std::size_t key_end = line.find(' ');
        if (key_end == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, key_end);
        const std::string_view value = line.substr(key_end + 1);

        if (!schema.starts_with(kGnomeProxySchema)) continue;
        const std::string_view child = schema.substr(kGnomeProxySchema.size());
        seen = true;
        if (child.empty()) {
            if (key == "mode") {
                const std::string mode = string_of(value);
                settings.mode = mode == "manual" ? DesktopProxySettings::Mode::manual
                                : mode == "auto" ? DesktopProxySettings::Mode::automatic
                                                 : DesktopProxySettings::Mode::none;
            } else if (key == "ignore-hosts") {
                settings.exceptions = strings_of(value);
            }
            continue;
        }
        Endpoint* endpoint = child == ".http"    ? &http
                             : child == ".https" ? &https
                             : child == ".socks" ? &socks
                                                 : nullptr;
        if (endpoint == nullptr) continue;
        if (key == "host") endpoint->host = string_of(value);
        if (key == "port") endpoint->port = number_of(value);
    }
    if (!seen) return std::nullopt;
    settings.http = proxy_address(http.host, http.port);
    settings.https = proxy_address(https.host, https.port);
    settings.socks = proxy_address(socks.host, socks.port, "socks5h");
    return settings;
}

}  // namespace ombrel::desktop
