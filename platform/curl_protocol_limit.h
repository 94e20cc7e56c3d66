#pragma once

#include <curl/curl.h>

#include "base/result.h"

namespace ombrel::platform {

// Sets options of one transfer: the seam through which the tests play libcurl versions older
// or newer than the one installed.
class CurlOptions {
public:
    virtual ~CurlOptions() = default;
    virtual CURLcode set_text(CURLoption option, const char* value) = 0;
    virtual CURLcode set_number(CURLoption option, long value) = 0;
};

// The options of an easy handle.
class EasyHandleOptions final : public CurlOptions {
public:
    explicit EasyHandleOptions(CURL* handle) : handle_(handle) {}
    CURLcode set_text(CURLoption option, const char* value) override;
    CURLcode set_number(CURLoption option, long value) override;

private:
    CURL* handle_;
};

// Limits a transfer, and any redirect libcurl would follow, to http and https. Which option does
// that depends on the libcurl that runs, not the headers it was built with: CURLOPT_PROTOCOLS_STR
// and CURLOPT_REDIR_PROTOCOLS_STR from 7.85, CURLOPT_PROTOCOLS and CURLOPT_REDIR_PROTOCOLS before
// (the system libcurl of macOS 10.13 to 12 is older). Fails when neither pair can be set; the
// transfer must not start then.
Status limit_to_http_protocols(CurlOptions& options);

}  // namespace ombrel::platform
