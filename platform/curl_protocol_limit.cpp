#include "platform/curl_protocol_limit.h"

#include "base/format.h"

namespace ombrel::platform {

CURLcode EasyHandleOptions::set_text(CURLoption option, const char* value) {
    return curl_easy_setopt(handle_, option, value);
}

CURLcode EasyHandleOptions::set_number(CURLoption option, long value) {
    return curl_easy_setopt(handle_, option, value);
}

namespace {

// The options of libcurl 7.85 and later; a library older than its headers answers
// CURLE_UNKNOWN_OPTION.
CURLcode limit_by_name(CurlOptions& options) {
#if LIBCURL_VERSION_NUM >= 0x075500
    if (const CURLcode code = options.set_text(CURLOPT_PROTOCOLS_STR, "http,https"); code != CURLE_OK) return code;
    return options.set_text(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    (void)options;
    return CURLE_UNKNOWN_OPTION;  // headers older than the options
#endif
}

// The bit masks every libcurl since 7.19.4 knows; deprecated in the headers of 7.85 and later,
// which is why they come second.
CURLcode limit_by_mask(CurlOptions& options) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    constexpr long kHttpAndHttps = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    if (const CURLcode code = options.set_number(CURLOPT_PROTOCOLS, kHttpAndHttps); code != CURLE_OK) return code;
    return options.set_number(CURLOPT_REDIR_PROTOCOLS, kHttpAndHttps);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

}  // namespace

Status limit_to_http_protocols(CurlOptions& options) {
    if (limit_by_name(options) == CURLE_OK) return {};
    const CURLcode code = limit_by_mask(options);
    if (code == CURLE_OK) return {};
    return make_error(format_message("cannot limit the transfer to http and https: {}", curl_easy_strerror(code)));
}

}  // namespace ombrel::platform
