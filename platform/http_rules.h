#pragma once

// What both HTTP clients (libcurl and WinHTTP) decide alike, and the words they
// say it in, so the two editions refuse the same things with the same texts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel::platform::http_rules {

inline constexpr int kMaxRedirects = 100;

bool is_redirect_status(long status);
// A header name or value that could end its line early or hide a second header.
bool has_line_break_or_nul(const std::string& text);
// The value of a raw header line when it is the Content-Type field, without
// the blanks around it and the line break; nothing for any other line.
std::optional<std::string> content_type_field(std::string_view line);
// The scheme of an absolute URL in lower case; empty when there is none.
std::string scheme_of(std::string_view url);

// A redirect from https to http, which would send the request's own headers in clear text.
bool is_downgrade(std::string_view from_url, std::string_view to_url);

std::string missing_location_error(long status);
std::string too_many_redirects_error();
std::string downgrade_error();
std::string body_limit_error(std::size_t limit);
std::string deadline_error(long seconds);
std::string low_speed_error(long bytes_per_second, long seconds);

// The failures of a proxy, each naming it as proxy_display_name does (never its user name or
// password); an empty `proxy` is one the system chose without saying which.
std::string proxy_address_error(std::string_view proxy);
std::string proxy_scheme_error(std::string_view proxy);
std::string proxy_name_error(std::string_view proxy);
std::string proxy_refused_error(std::string_view proxy);
std::string proxy_unreachable_error(std::string_view proxy);
std::string proxy_silent_error(std::string_view proxy, long seconds);
std::string proxy_closed_error(std::string_view proxy);
std::string proxy_tunnel_error(std::string_view proxy, long status);
// A 407: the proxy wants a password, or did not take the one its URL gives.
std::string proxy_password_error(std::string_view proxy);

}  // namespace ombrel::platform::http_rules
