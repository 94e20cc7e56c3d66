#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/http_proxy.h"

namespace ombrel::platform {

// One GET request. Only the headers listed here are added to what HTTP/1.1 itself needs.
struct HttpRequest {
    std::string url;                                           // absolute http or https URL
    std::vector<std::pair<std::string, std::string>> headers;  // name (as sent) and value
    std::size_t max_body_bytes = std::size_t{1024} * 1024;     // larger answers are refused
    std::string ca_file;  // extra trusted CA bundle in PEM; empty: the platform's trust store
    long connect_timeout_seconds = 30;
    // The whole exchange, redirects included, must end within this time; 0: no
    // limit (for a large download, which the low-speed limit guards instead).
    long total_time_limit_seconds = 60;
    // The transfer is abandoned when fewer than low_speed_limit_bytes per second
    // arrive for low_speed_time_seconds in a row.
    long low_speed_limit_bytes = 1024;
    long low_speed_time_seconds = 60;
    // Asked while the transfer runs (about once a second, and at each piece of the
    // body); true abandons it with kTransferCancelled. Unset: never cancelled.
    std::function<bool()> cancelled;
    // Unset: the client's own default (libcurl: the environment's proxy variables, as
    // environment_proxy_for reads them; WinHTTP: the system's). A proxy that cannot be used
    // (its address, its name, no connection or no answer, a 407) ends the request with an
    // error of the kind proxy, which names it without its user name or password.
    std::optional<HttpProxy> proxy;
};

inline constexpr std::string_view kTransferCancelled = "the transfer was cancelled";

struct HttpResponse {
    long status = 0;
    std::string body;
};

// What the head of the final answer says about its body.
struct HttpAnswerHead {
    long status = 0;
    std::optional<std::size_t> content_length;  // as announced; never above the body limit
    std::string content_type;                   // the Content-Type field as sent; empty when there is none
};

// Takes the final answer of a request as it arrives.
class HttpBodyReceiver {
public:
    virtual ~HttpBodyReceiver() = default;
    // Called once the final answer's headers are in, before any of its body. An
    // error ends the transfer and becomes its result.
    virtual Status start(const HttpAnswerHead& head) = 0;
    // The next piece of the body; an error ends the transfer and becomes its result.
    virtual Status append(std::string_view bytes) = 0;
};

// Sends the request on a fresh connection and follows up to 100 redirects
// (statuses 301, 302, 303, 307 and 308 with a location; http and https only,
// never from https to http). The final answer's body goes to the receiver as it
// arrives, and the result is its status. Any status is an answer; a transfer
// failure, a time or size limit, a redirect without a location or a refused
// one is an error, as is an error of the receiver.
Result<long> http_get_streamed(const HttpRequest& request, HttpBodyReceiver& receiver);

// http_get_streamed with the whole body gathered in memory.
Result<HttpResponse> http_get(const HttpRequest& request);

// Whether a transfer that failed with `code` never reached the server for want of a
// network: the name not resolved, no route, the connection refused or reset, a time-out.
// An HTTP status, a bad answer, a refused certificate or a local fault is not this.
// `code` is a CURLcode where libcurl is the HTTP client, a WinHTTP or Winsock error
// code on Windows. Only the HTTP clients ask; everyone else reads the error's kind.
bool means_no_network(long code);

// The error of a transfer that failed with `code`, of the kind no_network when it means that.
inline AppError transfer_failure(std::string text, long code) {
    return means_no_network(code) ? make_no_network(std::move(text)) : make_error(std::move(text));
}

}  // namespace ombrel::platform
