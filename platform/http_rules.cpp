#include "platform/http_rules.h"

#include "base/format.h"
#include "platform/http_proxy.h"

namespace ombrel::platform::http_rules {

namespace {

std::string seconds_text(long seconds) { return format_message(seconds == 1 ? "{} second" : "{} seconds", seconds); }

// "the proxy http://***@host:3128", or "the proxy" when the system chose one without naming it.
std::string the_proxy(std::string_view proxy) {
    return proxy.empty() ? std::string("the proxy") : format_message("the proxy {}", proxy_display_name(proxy));
}

}  // namespace

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool has_line_break_or_nul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::optional<std::string> content_type_field(std::string_view line) {
    constexpr std::string_view kName = "content-type:";
    if (line.size() < kName.size()) return std::nullopt;
    for (std::size_t i = 0; i < kName.size(); ++i) {
        const char c = line[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kName[i]) return std::nullopt;
    }
    std::string_view value = line.substr(kName.size());
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    return std::string(value);
}

std::string scheme_of(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

bool is_downgrade(std::string_view from_url, std::string_view to_url) {
    return scheme_of(from_url) == "https" && scheme_of(to_url) == "http";
}

std::string missing_location_error(long status) {
    return format_message("redirect with HTTP status {} has no Location header", status);
}

std::string too_many_redirects_error() { return format_message("more than {} redirects", kMaxRedirects); }

std::string downgrade_error() { return "refusing a redirect from https to http"; }

std::string body_limit_error(std::size_t limit) {
    return format_message("response body exceeds the limit of {} bytes", limit);
}

std::string deadline_error(long seconds) {
    return format_message("the answer did not arrive within {}", seconds_text(seconds));
}

std::string low_speed_error(long bytes_per_second, long seconds) {
    return format_message("the transfer was slower than {} bytes per second for {}", bytes_per_second,
                          seconds_text(seconds));
}

std::string proxy_address_error(std::string_view proxy) {
    return format_message("{} is not a valid proxy address", the_proxy(proxy));
}

std::string proxy_scheme_error(std::string_view proxy) {
    return format_message("{} cannot be used: only http, https and socks proxies are supported", the_proxy(proxy));
}

std::string proxy_name_error(std::string_view proxy) {
    return format_message("the name of {} could not be resolved", the_proxy(proxy));
}

std::string proxy_refused_error(std::string_view proxy) {
    return format_message("{} refused the connection", the_proxy(proxy));
}

std::string proxy_unreachable_error(std::string_view proxy) {
    return format_message("{} could not be reached", the_proxy(proxy));
}

std::string proxy_silent_error(std::string_view proxy, long seconds) {
    return format_message("{} did not answer within {}", the_proxy(proxy), seconds_text(seconds));
}

std::string proxy_closed_error(std::string_view proxy) {
    return format_message("{} closed the connection without an answer", the_proxy(proxy));
}

std::string proxy_tunnel_error(std::string_view proxy, long status) {
    return format_message("{} refused the connection to the server with HTTP status {}", the_proxy(proxy), status);
}

std::string proxy_password_error(std::string_view proxy) {
    if (has_credentials(proxy))
        return format_message("{} did not accept the user name and password it was given", the_proxy(proxy));
    return format_message("{} asks for a password, which is not supported", the_proxy(proxy));
}

}  // namespace ombrel::platform::http_rules
