#pragma once

#include <string_view>

#include "platform/http_proxy.h"

namespace ombrel::desktop {

// The proxy of a request to `url` from the two lists Windows gives (Internet
// Options, or the answer of an automatic configuration): `proxies` holds entries
// such as "host:port", "http=host:port", "https=http://host:port", separated by
// ";" or blanks; the first entry named for the URL's scheme counts, else the first
// without a name (a "socks=" entry never, which WinHTTP cannot use). `bypass` holds
// patterns such as "<local>", "*.example.com" and "10.*", separated the same way.
// No proxy when no entry fits.
platform::HttpProxy windows_proxy_for_url(std::string_view proxies, std::string_view bypass, std::string_view url);

}  // namespace ombrel::desktop
