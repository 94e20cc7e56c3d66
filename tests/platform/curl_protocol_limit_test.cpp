/*
 * Checks how limit_to_http_protocols confines a transfer to http and https through the CurlOptions
 * interface. A fake that answers each option from a fixed table takes libcurl's place, so the
 * replies of an older, a newer or an inconsistent library can all be played with one installed
 * version. The tests compare the returned Status and the ordered list of options the fake
 * accepted. Tests of the named string options compile only where the curl headers define them, and
 * the last test runs the same function on a real easy handle.
 */
#include "platform/curl_protocol_limit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ombrel::platform {
namespace {

// Plays a libcurl that knows some options: each option it was given, and its answer to each.
class FakeCurl : public CurlOptions {
public:
    explicit FakeCurl(std::map<CURLoption, CURLcode> answers) : answers_(std::move(answers)) {}

    CURLcode set_text(CURLoption option, const char* value) override { return record(option, value); }
    CURLcode set_number(CURLoption option, long value) override { return record(option, std::to_string(value)); }

    // "option=value" for each option that was accepted, in order.
    std::vector<std::string> accepted;

private:
    // Both setters end here, numbers as decimal text, so one list holds either kind. An option
    // missing from the table is answered as unknown, and a refused option leaves no entry in
    // accepted.
    CURLcode record(CURLoption option, const std::string& value) {
        const auto found = answers_.find(option);
        const CURLcode code = found == answers_.end() ? CURLE_UNKNOWN_OPTION : found->second;
        if (code == CURLE_OK) accepted.push_back(std::to_string(option) + "=" + value);
        return code;
    }
    std::map<CURLoption, CURLcode> answers_;
};

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
// CURLPROTO_HTTP is 1 and CURLPROTO_HTTPS is 2, so the mask is recorded as "3".
const std::string kMask = std::to_string(CURLPROTO_HTTP | CURLPROTO_HTTPS);
const std::string kProtocols = std::to_string(CURLOPT_PROTOCOLS) + "=" + kMask;
const std::string kRedirProtocols = std::to_string(CURLOPT_REDIR_PROTOCOLS) + "=" + kMask;

TEST(CurlProtocolLimit, AnOlderLibcurlGetsTheBitMasks) {
    FakeCurl old_curl({{CURLOPT_PROTOCOLS, CURLE_OK}, {CURLOPT_REDIR_PROTOCOLS, CURLE_OK}});
    EXPECT_TRUE(limit_to_http_protocols(old_curl).ok());
    EXPECT_EQ(old_curl.accepted, (std::vector<std::string>{kProtocols, kRedirProtocols}));
}

#if LIBCURL_VERSION_NUM >= 0x075500
TEST(CurlProtocolLimit, ANewLibcurlGetsTheNamedProtocols) {
    // Masks would be accepted here too, so an exact list of two entries proves they are left alone
    // once both names are taken.
    FakeCurl new_curl({{CURLOPT_PROTOCOLS_STR, CURLE_OK},
                       {CURLOPT_REDIR_PROTOCOLS_STR, CURLE_OK},
                       {CURLOPT_PROTOCOLS, CURLE_OK},
                       {CURLOPT_REDIR_PROTOCOLS, CURLE_OK}});
    EXPECT_TRUE(limit_to_http_protocols(new_curl).ok());
    EXPECT_EQ(new_curl.accepted,
              (std::vector<std::string>{std::to_string(CURLOPT_PROTOCOLS_STR) + "=http,https",
                                        std::to_string(CURLOPT_REDIR_PROTOCOLS_STR) + "=http,https"}));
}

TEST(CurlProtocolLimit, AHalfTakenNamedLimitFallsBackToTheMasks) {
    FakeCurl odd_curl({{CURLOPT_PROTOCOLS_STR, CURLE_OK},
                       {CURLOPT_REDIR_PROTOCOLS_STR, CURLE_BAD_FUNCTION_ARGUMENT},
                       {CURLOPT_PROTOCOLS, CURLE_OK},
                       {CURLOPT_REDIR_PROTOCOLS, CURLE_OK}});
    EXPECT_TRUE(limit_to_http_protocols(odd_curl).ok());
    // Entry 0 is the named option that was accepted before its redirect partner was refused; both
    // masks must follow it, not just the redirect one.
    ASSERT_EQ(odd_curl.accepted.size(), 3u);
    EXPECT_EQ(odd_curl.accepted[1], kProtocols);
    EXPECT_EQ(odd_curl.accepted[2], kRedirProtocols);
}
#endif

TEST(CurlProtocolLimit, FailsWhenNoLimitCanBeSet) {
    struct Case {
        const char* what;
        std::map<CURLoption, CURLcode> answers;
    };
    // In the second row half the limit is in place, which must still count as failure.
    const Case cases[] = {
        {"knows none of the options", {}},
        {"refuses the redirect mask", {{CURLOPT_PROTOCOLS, CURLE_OK}, {CURLOPT_REDIR_PROTOCOLS, CURLE_UNKNOWN_OPTION}}},
    };
    for (const auto& c : cases) {
        FakeCurl curl(c.answers);
        const Status limited = limit_to_http_protocols(curl);
        ASSERT_FALSE(limited.ok()) << c.what;
        EXPECT_EQ(limited.error().rfind("cannot limit the transfer to http and https: ", 0), 0u) << limited.error();
    }
}

TEST(CurlProtocolLimit, TheInstalledLibcurlTakesALimit) {
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    EasyHandleOptions options(handle);
    // EXPECT rather than ASSERT, so that a failure here still reaches the cleanup below.
    EXPECT_TRUE(limit_to_http_protocols(options).ok());
    curl_easy_cleanup(handle);
}

}  // namespace
}  // namespace ombrel::platform
