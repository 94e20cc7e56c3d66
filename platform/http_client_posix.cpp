#include "platform/http_client.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/format.h"
#include "platform/curl_protocol_limit.h"
#include "platform/http_rules.h"

namespace ombrel::platform {

namespace {

using namespace http_rules;
using Clock = std::chrono::steady_clock;

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The request's header lines, "Accept" removed (curl adds "Accept: */*" unless told not to).
Result<std::unique_ptr<curl_slist, ListDeleter>> header_list(const HttpRequest& request) {
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto append = [&headers](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) return false;
        static_cast<void>(headers.release());  // the grown list now owns the old nodes
        headers.reset(grown);
        return true;
    };
    if (!append("Accept:")) return make_error("out of memory");
    for (const auto& [name, value] : request.headers) {
        // A line break in a field would let the value smuggle in further headers.
        if (has_line_break_or_nul(name) || has_line_break_or_nul(value))
            return make_error(format_message("header {} holds a line break or NUL character", name));
        // "name:" with nothing after it would remove the header; "name;" sends it empty.
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        if (!append(line)) return make_error("out of memory");
    }
    return headers;
}

// What the callbacks of one request share. Each redirect is one hop: its body
// is read and dropped, and only the final answer reaches the receiver.
struct Exchange {
    CURL* handle = nullptr;
    HttpBodyReceiver* receiver = nullptr;
    std::size_t limit = 0;
    std::optional<AppError> failure;  // why a callback stopped the transfer, its kind kept

    // Per hop.
    std::string proxy;         // the proxy the hop goes through; empty: straight
    bool in_head = false;      // between a status line and the blank line after it
    bool redirecting = false;  // this hop's answer is a redirect
    std::size_t received = 0;  // body bytes of this hop
    std::string content_type;  // of the head read last

    bool started = false;  // the receiver has the final answer's head

    void begin_hop() {
        in_head = false;
        redirecting = false;
        received = 0;
        content_type.clear();
    }

    bool fail(AppError error) {
        failure = std::move(error);
        return false;
    }

    // The head of an answer is complete: a redirect is followed later, an
    // interim answer skipped, anything else goes to the receiver.
    bool head_complete() {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200) return true;
        // Only a proxy asks with 407; the program has no password to give it.
        if (status == 407) return fail(make_proxy_error(proxy_password_error(proxy)));
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && static_cast<unsigned long long>(length) > limit)
            return fail(make_error(body_limit_error(limit)));
        if (is_redirect_status(status)) {
            redirecting = true;
            return true;
        }
        started = true;
        HttpAnswerHead head;
        head.status = status;
        if (length >= 0) head.content_length = static_cast<std::size_t>(length);
        head.content_type = content_type;
        if (auto accepted = receiver->start(head); !accepted) return fail(accepted.error_record());
        return true;
    }

    bool body(std::string_view bytes) {
        if (bytes.size() > limit - received) return fail(make_error(body_limit_error(limit)));
        received += bytes.size();
        if (!started && !redirecting && !head_complete()) return false;
        if (redirecting) return true;
        if (auto appended = receiver->append(bytes); !appended) return fail(appended.error_record());
        return true;
    }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        // A new head: an interim answer's fields are not the final one's.
        exchange->in_head = true;
        exchange->content_type.clear();
    } else if (exchange->in_head && (line == "\r\n" || line == "\n")) {
        // Trailers after a chunked body end with a blank line too; they are not a head.
        exchange->in_head = false;
        if (!exchange->head_complete()) return 0;  // makes curl abort the transfer
    } else if (exchange->in_head) {
        if (auto type = content_type_field(line)) exchange->content_type = std::move(*type);
    }
    return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t bytes = size * count;
    return static_cast<Exchange*>(user)->body(std::string_view(data, bytes)) ? bytes : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return (*static_cast<const std::function<bool()>*>(user))() ? 1 : 0;
}

// The options every transfer of a request shares; the URL and the time left are set per hop.
void configure(CURL* h, const HttpRequest& request, curl_slist* headers, Exchange& exchange, char* detail) {
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // Redirects are followed here, one hop at a time, so each can be judged before it is taken.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // The proxy of each hop is chosen here (the environment's too, read as libcurl would), so
    // libcurl must not send a hop straight by the environment's no_proxy on its own.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
#if LIBCURL_VERSION_NUM >= 0x073600
    // A proxy's answer to CONNECT is not the server's head.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connect_timeout_seconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_limit_bytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.low_speed_time_seconds);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    if (request.cancelled) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &request.cancelled);
    }
}

// The proxy of a request to `url`: the one the request names, else the environment's.
std::string proxy_of_hop(const HttpRequest& request, const std::string& url) {
    return proxy_url_for(request.proxy ? *request.proxy : environment_proxy_for(url), url);
}

// The error of a proxy that cannot even be tried.
std::optional<AppError> unusable_proxy(const std::string& proxy) {
    switch (proxy_address_problem(proxy)) {
        case ProxyAddressProblem::scheme: return make_proxy_error(proxy_scheme_error(proxy));
        case ProxyAddressProblem::address: return make_proxy_error(proxy_address_error(proxy));
        case ProxyAddressProblem::none: break;
    }
    return std::nullopt;
}

// The seconds of the time limit that ended a transfer with CURLE_OPERATION_TIMEDOUT.
long time_limit_struck(CURL* h, const HttpRequest& request, std::optional<Clock::time_point> deadline) {
    // A little slack for curl's clock, which counts whole milliseconds.
    if (deadline && Clock::now() + std::chrono::milliseconds(100) >= *deadline) return request.total_time_limit_seconds;
    double pretransfer = 0;
    curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME, &pretransfer);
    return pretransfer > 0 ? request.low_speed_time_seconds : request.connect_timeout_seconds;
}

// The error of a transfer through `proxy` that failed with `code`, when what failed is the
// proxy: it could not be reached, or it ended the exchange before any answer came through.
std::optional<AppError> proxy_failure(CURL* h, CURLcode code, const std::string& proxy, const HttpRequest& request,
                                      std::optional<Clock::time_point> deadline) {
    if (proxy.empty()) return std::nullopt;
    long connect_status = 0;
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connect_status);
    if (connect_status == 407) return make_proxy_error(proxy_password_error(proxy));
    if (connect_status >= 300) return make_proxy_error(proxy_tunnel_error(proxy, connect_status));
    // Through a tunnel that stands, or once an answer came, a failure is the server's or the network's.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (connect_status != 0 || status != 0) return std::nullopt;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY: return make_proxy_error(proxy_name_error(proxy));
        case CURLE_COULDNT_CONNECT: {
            long os_error = 0;
            curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os_error);
            return make_proxy_error(os_error == ECONNREFUSED ? proxy_refused_error(proxy)
                                                             : proxy_unreachable_error(proxy));
        }
        case CURLE_OPERATION_TIMEDOUT:
            return make_proxy_error(proxy_silent_error(proxy, time_limit_struck(h, request, deadline)));
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return make_proxy_error(proxy_closed_error(proxy));
        default: return std::nullopt;
    }
}

// The text for a failed transfer: which of the time limits ended it, or curl's own description.
// That description may quote the proxy's URL, so it is left out when the URL holds a password.
std::string transfer_error(CURL* h, CURLcode code, const char* detail, const HttpRequest& request,
                           std::optional<Clock::time_point> deadline, const std::string& proxy) {
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // A little slack for curl's clock, which counts whole milliseconds.
        if (deadline && Clock::now() + std::chrono::milliseconds(100) >= *deadline)
            return deadline_error(request.total_time_limit_seconds);
        // Past the connection set-up only the low-speed limit ends a transfer early.
        double pretransfer = 0;
        curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME, &pretransfer);
        if (pretransfer > 0 && request.low_speed_limit_bytes > 0 && request.low_speed_time_seconds > 0)
            return low_speed_error(request.low_speed_limit_bytes, request.low_speed_time_seconds);
    }
    std::string text = curl_easy_strerror(code);
    if (detail[0] != '\0' && !has_credentials(proxy)) text += format_message(": {}", detail);
    return text;
}

}  // namespace

Result<long> http_get_streamed(const HttpRequest& request, HttpBodyReceiver& receiver) {
    init_curl_once();

    auto headers = header_list(request);
    if (!headers) return headers.error_record();

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return make_error("failed to create an HTTP transfer handle");
    CURL* h = easy.get();

    char detail[CURL_ERROR_SIZE] = {};
    Exchange exchange;
    exchange.handle = h;
    exchange.receiver = &receiver;
    exchange.limit = request.max_body_bytes;
    configure(h, request, headers.value().get(), exchange, detail);
    EasyHandleOptions options(h);
    if (auto limited = limit_to_http_protocols(options); !limited) return limited.error_record();

    std::optional<Clock::time_point> deadline;
    if (request.total_time_limit_seconds > 0)
        deadline = Clock::now() + std::chrono::seconds(request.total_time_limit_seconds);

    std::string url = request.url;
    for (int followed = 0;; ++followed) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        // Judged per hop, as a redirect may lead to one of the exceptions; "" is no proxy,
        // whatever the environment says.
        exchange.begin_hop();
        exchange.proxy = proxy_of_hop(request, url);
        if (auto unusable = unusable_proxy(exchange.proxy)) return *unusable;
        curl_easy_setopt(h, CURLOPT_PROXY, exchange.proxy.c_str());
        long time_left_ms = 0;  // no limit
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return transfer_failure(
                    transfer_error(h, CURLE_OPERATION_TIMEDOUT, "", request, deadline, exchange.proxy),
                    CURLE_OPERATION_TIMEDOUT);
            time_left_ms = static_cast<long>(left.count());
        }
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, time_left_ms);
        detail[0] = '\0';

        const CURLcode code = curl_easy_perform(h);
        if (code == CURLE_ABORTED_BY_CALLBACK && request.cancelled && request.cancelled())
            return make_error(std::string(kTransferCancelled));
        if (exchange.failure) return *exchange.failure;
        if (code != CURLE_OK) {
            if (auto failed = proxy_failure(h, code, exchange.proxy, request, deadline)) return *failed;
            return transfer_failure(transfer_error(h, code, detail, request, deadline, exchange.proxy), code);
        }

        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (!exchange.redirecting) {
            // An answer without a body may end before curl passed on its head.
            if (!exchange.started && !exchange.head_complete()) return *exchange.failure;
            if (!exchange.redirecting) return status;
        }

        const char* next = nullptr;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
        if (next == nullptr) return make_error(missing_location_error(status));
        if (followed == kMaxRedirects) return make_error(too_many_redirects_error());
        const char* current = nullptr;
        curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &current);
        // The request's own headers must not leave in clear text once it went over TLS.
        if (is_downgrade(current != nullptr ? current : url, next)) return make_error(downgrade_error());
        url = next;
    }
}

bool means_no_network(long code) {
    switch (static_cast<CURLcode>(code)) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:          // refused, no route, unreachable network
        case CURLE_OPERATION_TIMEDOUT:       // connecting, the whole exchange or a stalled transfer
        case CURLE_SEND_ERROR:               // the connection reset while the request went out
        case CURLE_RECV_ERROR: return true;  // ... or while the answer came in
        default: return false;
    }
}

}  // namespace ombrel::platform
