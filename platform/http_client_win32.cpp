// The HTTP client on Windows, through WinHTTP, with the contract of the libcurl
// client: redirects followed here one hop at a time (so each can be judged),
// the final answer streamed to the receiver after its head, the body limit, the
// whole-exchange and low-speed time limits, and the system's certificate store.
// WinHTTP reports a body cut short by the server as a normal end, so the count
// is compared with Content-Length here.
#include <windows.h>
// windows.h first: the others need its types.
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/format.h"
#include "platform/http_client.h"
#include "platform/http_rules.h"
#include "platform/windows_text.h"

namespace ombrel::platform {

namespace {

using namespace http_rules;
using Clock = std::chrono::steady_clock;

struct HandleCloser {
    void operator()(void* handle) const { ::WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The request's own header lines, one block for WinHttpAddRequestHeaders.
Result<std::wstring> header_block(const HttpRequest& request) {
    std::string block;
    for (const auto& [name, value] : request.headers) {
        // A line break in a field would let the value smuggle in further headers.
        if (has_line_break_or_nul(name) || has_line_break_or_nul(value))
            return make_error(format_message("header {} holds a line break or NUL character", name));
        block.append(name).append(": ").append(value).append("\r\n");
    }
    return to_wide(block);
}

// The parts of an absolute http or https URL that WinHTTP asks for separately.
struct UrlParts {
    bool https = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path_and_query;
};

Result<UrlParts> split_url(const std::string& url) {
    const std::string scheme = scheme_of(url);
    if (scheme != "http" && scheme != "https")
        return make_error(format_message("URL scheme not supported: {}", scheme.empty() ? url : scheme));
    const std::wstring wide = to_wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) || parts.dwHostNameLength == 0)
        return make_error(format_message("malformed URL: {}", url));
    UrlParts out;
    out.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
    out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    out.port = parts.nPort;
    if (parts.dwUrlPathLength > 0) out.path_and_query.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.dwExtraInfoLength > 0) out.path_and_query.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (out.path_and_query.empty() || out.path_and_query.front() != L'/') out.path_and_query.insert(0, L"/");
    // A fragment stays on this side.
    if (const auto hash = out.path_and_query.find(L'#'); hash != std::wstring::npos) out.path_and_query.resize(hash);
    return out;
}

// The Location of a redirect made absolute against the URL it came from.
std::string resolve_location(const std::string& base, const std::string& location) {
    const std::wstring wide_base = to_wide(base);
    const std::wstring wide_location = to_wide(location);
    std::vector<wchar_t> out(4096);
    DWORD size = static_cast<DWORD>(out.size());
    if (::UrlCombineW(wide_base.c_str(), wide_location.c_str(), out.data(), &size, 0) != S_OK) return location;
    return from_wide(std::wstring_view(out.data(), size));
}

std::optional<std::wstring> query_header(HINTERNET request, DWORD what) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                          WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                               WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    value.resize(size / sizeof(wchar_t));
    return value;
}

std::optional<unsigned long long> content_length_of(HINTERNET request) {
    const auto text = query_header(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!text || text->empty()) return std::nullopt;
    unsigned long long value = 0;
    for (const wchar_t c : *text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(c - L'0');
    }
    return value;
}

// The time limits of one request: the whole exchange, and the low-speed window.
class Timing {
public:
    explicit Timing(const HttpRequest& request) : request_(request) {
        if (request.total_time_limit_seconds > 0)
            deadline_ = Clock::now() + std::chrono::seconds(request.total_time_limit_seconds);
        start_window();
    }

    bool low_speed_guard() const { return request_.low_speed_limit_bytes > 0 && request_.low_speed_time_seconds > 0; }

    void start_window() {
        window_start_ = Clock::now();
        window_bytes_ = 0;
    }

    // Counts arrived bytes; false when a whole window passed with fewer than the limit asks.
    bool count(std::size_t bytes) {
        window_bytes_ += bytes;
        if (!low_speed_guard()) return true;
        const auto window = std::chrono::seconds(request_.low_speed_time_seconds);
        if (Clock::now() - window_start_ < window) return true;
        const auto wanted = static_cast<unsigned long long>(request_.low_speed_limit_bytes) *
                            static_cast<unsigned long long>(request_.low_speed_time_seconds);
        if (window_bytes_ < wanted) return false;
        start_window();
        return true;
    }

    // How long the next wait may last: to the deadline, and to the end of the low-speed window.
    DWORD wait_ms() const {
        auto limit = std::chrono::milliseconds::max();
        if (deadline_) limit = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
        if (low_speed_guard()) {
            const auto window_end = window_start_ + std::chrono::seconds(request_.low_speed_time_seconds);
            limit = std::min(limit, std::chrono::ceil<std::chrono::milliseconds>(window_end - Clock::now()));
        }
        if (limit == std::chrono::milliseconds::max()) return 0;  // WinHTTP: wait without end
        return static_cast<DWORD>(std::clamp<long long>(limit.count(), 1, 0x7FFFFFFF));
    }

    bool past_deadline() const { return deadline_ && Clock::now() + std::chrono::milliseconds(100) >= *deadline_; }

    std::string deadline_error() const { return http_rules::deadline_error(request_.total_time_limit_seconds); }
    std::string low_speed_error() const {
        return http_rules::low_speed_error(request_.low_speed_limit_bytes, request_.low_speed_time_seconds);
    }

    // A WinHTTP failure: which time limit ended it, or the system's description.
    AppError failure(DWORD code, bool connected) const {
        if (is_time_out(code)) {
            if (past_deadline()) return make_no_network(deadline_error());
            if (connected && low_speed_guard()) return make_no_network(low_speed_error());
        }
        return transfer_failure(windows_error_text(code), static_cast<long>(code));
    }

    // A failure before any answer came through `proxy` (named, not empty): what the proxy did.
    std::optional<AppError> proxy_failure(DWORD code, bool connected, const std::string& proxy) const {
        switch (code) {
            case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            case WSAHOST_NOT_FOUND: return make_proxy_error(proxy_name_error(proxy));
            case WSAECONNREFUSED: return make_proxy_error(proxy_refused_error(proxy));
            case ERROR_WINHTTP_CANNOT_CONNECT:  // refused or out of reach: Windows does not say which
            case WSAENETDOWN:
            case WSAENETUNREACH:
            case WSAEHOSTUNREACH: return make_proxy_error(proxy_unreachable_error(proxy));
            case ERROR_WINHTTP_CONNECTION_ERROR:
            case WSAECONNRESET: return make_proxy_error(proxy_closed_error(proxy));
            default: break;
        }
        if (!is_time_out(code)) return std::nullopt;
        const long seconds = past_deadline() ? request_.total_time_limit_seconds
                             : connected     ? request_.low_speed_time_seconds
                                             : request_.connect_timeout_seconds;
        return make_proxy_error(proxy_silent_error(proxy, seconds));
    }

private:
    // wine reports the socket's own time-out (WSAETIMEDOUT) where Windows says ERROR_WINHTTP_TIMEOUT.
    static bool is_time_out(DWORD code) { return code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT; }

    const HttpRequest& request_;
    std::optional<Clock::time_point> deadline_;
    Clock::time_point window_start_;
    unsigned long long window_bytes_ = 0;
};

void set_wait(HINTERNET request, DWORD ms) {
    ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
    ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &ms, sizeof ms);
    ::WinHttpSetOption(request, WINHTTP_OPTION_SEND_TIMEOUT, &ms, sizeof ms);
}

// A session with no user agent (only the request's own headers go out besides what
// HTTP/1.1 needs), TLS 1.2 and 1.3 where the system knows it. Through `proxy`
// ("http://host:port", or straight when it is empty) when one is given, else with
// WinHTTP's own choice. The proxy is named when the session opens: wine ignores
// WINHTTP_OPTION_PROXY set later.
Handle open_session(const std::optional<std::string>& proxy) {
    Handle session;
    if (!proxy) {
        session.reset(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session)
            session.reset(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, 0));
    } else if (proxy->empty()) {
        session.reset(
            ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    } else {
        const std::string_view scheme = "http://";
        const std::wstring name = to_wide(proxy->starts_with(scheme) ? proxy->substr(scheme.size()) : *proxy);
        session.reset(
            ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session) return session;
    // Windows 8.0's own defaults stop at TLS 1.0; a service may accept 1.2 only. A system
    // without 1.3 refuses the flag.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!::WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        ::WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
    return session;
}

// The sessions of one request: WinHTTP's own choice of proxy, or one session for each
// way the caller's proxy sends a hop (through it, or straight for an exception).
class Sessions {
public:
    explicit Sessions(const HttpRequest& request) : request_(request) {}

    // The proxy of a request to `url`: nullopt for WinHTTP's own choice, empty for none.
    std::optional<std::string> proxy_for(const std::string& url) const {
        if (!request_.proxy) return std::nullopt;
        return proxy_url_for(*request_.proxy, url);
    }

    Result<HINTERNET> for_proxy(const std::optional<std::string>& proxy) {
        const std::string key = proxy ? "proxy " + *proxy : "default";
        if (const auto found = open_.find(key); found != open_.end()) return found->second.get();
        Handle session = open_session(proxy);
        if (!session) return make_error(windows_error_text(::GetLastError()));
        HINTERNET handle = session.get();
        open_.emplace(key, std::move(session));
        return handle;
    }

private:
    const HttpRequest& request_;
    std::map<std::string, Handle> open_;
};

// One hop: what its answer was, and for a redirect where it points.
struct Hop {
    long status = 0;
    std::optional<std::string> location;
    bool redirect = false;
};

class Exchange {
public:
    Exchange(const HttpRequest& request, HttpBodyReceiver& receiver, Sessions& sessions, const std::wstring& headers)
        : request_(request), receiver_(receiver), sessions_(sessions), headers_(headers), timing_(request) {}

    Result<Hop> send(const std::string& url) {
        auto parts = split_url(url);
        if (!parts) return parts.error_record();
        if (timing_.past_deadline()) return make_no_network(timing_.deadline_error());

        // Judged per hop, as a redirect may lead to one of the exceptions.
        const std::optional<std::string> proxy = sessions_.proxy_for(url);
        auto session = sessions_.for_proxy(proxy);
        if (!session) return session.error_record();
        // Before an answer came, a failure of the connection is the named proxy's.
        const auto unanswered = [&](DWORD code, bool connected) {
            std::optional<AppError> failed;
            if (proxy && !proxy->empty()) failed = timing_.proxy_failure(code, connected, *proxy);
            return failed ? *failed : timing_.failure(code, connected);
        };
        Handle connection(::WinHttpConnect(session.value(), parts.value().host.c_str(), parts.value().port, 0));
        if (!connection) return make_error(windows_error_text(::GetLastError()));
        Handle request(::WinHttpOpenRequest(connection.get(), L"GET", parts.value().path_and_query.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            parts.value().https ? WINHTTP_FLAG_SECURE : 0));
        if (!request) return make_error(windows_error_text(::GetLastError()));
        HINTERNET h = request.get();

        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        ::WinHttpSetOption(h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
        DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
        ::WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);
        const DWORD connect_ms = static_cast<DWORD>(std::max(1L, request_.connect_timeout_seconds) * 1000);
        const DWORD wait = timing_.wait_ms();
        DWORD connect_wait = wait == 0 ? connect_ms : std::min(connect_ms, wait);
        ::WinHttpSetOption(h, WINHTTP_OPTION_CONNECT_TIMEOUT, &connect_wait, sizeof connect_wait);
        ::WinHttpSetOption(h, WINHTTP_OPTION_RESOLVE_TIMEOUT, &connect_wait, sizeof connect_wait);

        timing_.start_window();
        set_wait(h, timing_.wait_ms());
        if (!::WinHttpSendRequest(h, headers_.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers_.c_str(),
                                  headers_.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            return unanswered(::GetLastError(), false);
        set_wait(h, timing_.wait_ms());
        if (!::WinHttpReceiveResponse(h, nullptr)) return unanswered(::GetLastError(), true);

        DWORD status = 0;
        DWORD size = sizeof status;
        if (!::WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            return make_error(windows_error_text(::GetLastError()));

        Hop hop;
        hop.status = static_cast<long>(status);
        // Only a proxy asks with 407; the program has no password to give it.
        if (hop.status == 407) return make_proxy_error(proxy_password_error(proxy.value_or("")));
        const auto length = content_length_of(h);
        if (length && *length > request_.max_body_bytes) return make_error(body_limit_error(request_.max_body_bytes));
        if (is_redirect_status(hop.status)) {
            hop.redirect = true;
            if (const auto location = query_header(h, WINHTTP_QUERY_LOCATION)) hop.location = from_wide(*location);
            // The redirect's own body is read and dropped.
            if (auto drained = read_body(h, length, nullptr); !drained) return drained.error_record();
            return hop;
        }
        HttpAnswerHead head;
        head.status = hop.status;
        if (length) head.content_length = static_cast<std::size_t>(*length);
        if (const auto type = query_header(h, WINHTTP_QUERY_CONTENT_TYPE)) head.content_type = from_wide(*type);
        if (auto accepted = receiver_.start(head); !accepted) return accepted.error_record();
        if (auto read = read_body(h, length, &receiver_); !read) return read.error_record();
        return hop;
    }

private:
    Status read_body(HINTERNET h, std::optional<unsigned long long> announced, HttpBodyReceiver* receiver) {
        std::vector<char> buffer(64 * 1024);
        std::size_t received = 0;
        timing_.start_window();
        for (;;) {
            set_wait(h, timing_.wait_ms());
            // Only what has arrived: a read asked for more may wait until it is all there.
            DWORD available = 0;
            if (!::WinHttpQueryDataAvailable(h, &available)) return timing_.failure(::GetLastError(), true);
            if (available == 0) break;
            DWORD got = 0;
            const DWORD wanted = std::min(available, static_cast<DWORD>(buffer.size()));
            if (!::WinHttpReadData(h, buffer.data(), wanted, &got)) return timing_.failure(::GetLastError(), true);
            if (got == 0) break;
            if (got > request_.max_body_bytes - received) return make_error(body_limit_error(request_.max_body_bytes));
            received += got;
            if (receiver != nullptr) {
                if (auto appended = receiver->append(std::string_view(buffer.data(), got)); !appended)
                    return appended.error_record();
            }
            if (!timing_.count(got)) return make_no_network(timing_.low_speed_error());
            if (timing_.past_deadline()) return make_no_network(timing_.deadline_error());
        }
        // A connection closed early ends the body without an error from WinHTTP.
        if (announced && received != *announced)
            return make_error(
                format_message("the connection closed after {} of {} announced bytes", received, *announced));
        return {};
    }

    const HttpRequest& request_;
    HttpBodyReceiver& receiver_;
    Sessions& sessions_;
    const std::wstring& headers_;
    Timing timing_;
};

}  // namespace

Result<long> http_get_streamed(const HttpRequest& request, HttpBodyReceiver& receiver) {
    // An extra CA file is how the tests trust their own service on POSIX; Windows
    // trusts what the system's certificate store trusts.
    if (!request.ca_file.empty()) return make_error("an extra CA file is not supported on Windows");
    auto headers = header_block(request);
    if (!headers) return headers.error_record();

    Sessions sessions(request);
    Exchange exchange(request, receiver, sessions, headers.value());
    std::string url = request.url;
    for (int followed = 0;; ++followed) {
        auto hop = exchange.send(url);
        if (!hop) return hop.error_record();
        if (!hop.value().redirect) return hop.value().status;
        if (!hop.value().location) return make_error(missing_location_error(hop.value().status));
        if (followed == kMaxRedirects) return make_error(too_many_redirects_error());
        const std::string next = resolve_location(url, *hop.value().location);
        // The request's own headers must not leave in clear text once it went over TLS.
        if (is_downgrade(url, next)) return make_error(downgrade_error());
        url = next;
    }
}

bool means_no_network(long code) {
    switch (static_cast<DWORD>(code)) {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CANNOT_CONNECT:    // refused, no route, unreachable network
        case ERROR_WINHTTP_CONNECTION_ERROR:  // reset or closed under the request
        case ERROR_WINHTTP_TIMEOUT:
        // wine reports the socket's own errors (winerror.h) where Windows gives the codes above.
        case WSAETIMEDOUT:
        case WSAECONNREFUSED:
        case WSAECONNRESET:
        case WSAENETDOWN:
        case WSAENETUNREACH:
        case WSAEHOSTUNREACH: return true;
        default: return false;
    }
}

}  // namespace ombrel::platform
