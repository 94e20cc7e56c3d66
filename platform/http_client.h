#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace ombrel::platform {

// One GET request. Only the headers listed here are added to what HTTP/1.1 itself needs.
struct HttpRequest {
    std::string url;                                           // absolute http or https URL
    std::vector<std::pair<std::string, std::string>> headers;  // name (as sent) and value
    std::size_t max_body_bytes = std::size_t{1024} * 1024;     // larger answers are refused
    std::string ca_file;  // extra trusted CA bundle in PEM; empty: the platform's trust store
    long connect_timeout_seconds = 30;
    // The transfer is abandoned when fewer than low_speed_limit_bytes per second
    // arrive for low_speed_time_seconds in a row.
    long low_speed_limit_bytes = 1;
    long low_speed_time_seconds = 60;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Sends the request on a fresh connection, follows up to 100 redirects (http and
// https only) and returns the final answer with its whole body. Any status is an
// answer; only a transfer failure, a redirect without a location or an oversized
// body is an error.
Result<HttpResponse> http_get(const HttpRequest& request);

}  // namespace ombrel::platform
