// The WinHTTP client against the local test service (tests/support/test_service.py,
// started by CTest with tests/windows/http_routes.json): the libcurl client's contract.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http_client.h"

namespace ombrel::platform {
namespace {

std::string service_url(const std::string& path) {
    const char* base = std::getenv("OMBREL_WIN_TEST_SERVICE");
    return std::string(base != nullptr ? base : "http://127.0.0.1:1") + path;
}

HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = service_url(path);
    return request;
}

class RecordingReceiver : public HttpBodyReceiver {
public:
    Status start(const HttpAnswerHead& head) override {
        starts.push_back(head);
        return {};
    }
    Status append(std::string_view bytes) override {
        if (starts.empty()) return make_error("body before head");
        body.append(bytes);
        ++pieces;
        return {};
    }
    std::vector<HttpAnswerHead> starts;
    std::string body;
    int pieces = 0;
};

TEST(WinHttpClientTest, FaultTable) {
    struct Case {
        const char* path;
        long status;  // 0: an error is expected
        std::string body_or_error;
    };
    const std::vector<Case> cases = {
        {"/hello", 200, "hello"},
        {"/missing", 404, "no such picture"},
        {"/busy", 503, "try later"},
        {"/nothing-here", 404, "not found"},
        {"/cut", 0, "the connection closed after 10 of 100 announced bytes"},
        {"/r301", 200, "hello"},
        {"/r302", 200, "hello"},
        {"/r303", 200, "hello"},
        {"/r307", 200, "hello"},
        {"/r308", 200, "hello"},
        {"/hundred", 200, "hello"},
        {"/too-many", 0, "more than 100 redirects"},
        {"/bare", 0, "redirect with HTTP status 302 has no Location header"},
        {"/to-file", 0, "URL scheme not supported: file"},
    };
    for (const Case& c : cases) {
        const auto response = http_get(get(c.path));
        if (c.status == 0) {
            ASSERT_FALSE(response.ok()) << c.path;
            EXPECT_EQ(response.error(), c.body_or_error) << c.path;
        } else {
            ASSERT_TRUE(response.ok()) << c.path << ": " << response.error();
            EXPECT_EQ(response.value().status, c.status) << c.path;
            EXPECT_EQ(response.value().body, c.body_or_error) << c.path;
        }
    }
}

TEST(WinHttpClientTest, SendsOnlyTheGivenHeadersAndRefusesLineBreaks) {
    HttpRequest request = get("/hello");
    request.headers = {{"client-version", "0.3.0"}, {"client-device-uuid", "3b0c8f0e-0000-4000-8000-000000000000"}};
    ASSERT_TRUE(http_get(request).ok());
    const auto log = http_get(get("/_requests"));
    ASSERT_TRUE(log.ok()) << log.error();
    const auto requests = nlohmann::json::parse(log.value().body);
    ASSERT_FALSE(requests.empty());
    const auto& last = requests.back();
    EXPECT_EQ(last["path"], "/hello");
    std::vector<std::string> names;
    for (const auto& header : last["headers"]) {
        std::string name = header[0];
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        names.push_back(name);
        if (name == "client-version") {
            EXPECT_EQ(header[1], "0.3.0");
        }
    }
    for (const auto& name : names)
        EXPECT_TRUE(name == "host" || name == "client-version" || name == "client-device-uuid" ||
                    name == "connection" || name == "cache-control" || name == "pragma")
            << "unexpected header " << name;
    EXPECT_NE(std::find(names.begin(), names.end(), "client-device-uuid"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "user-agent"), names.end());

    request.headers = {{"client-device-uuid", "x\r\nEvil: yes"}};
    const auto refused = http_get(request);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "header client-device-uuid holds a line break or NUL character");
}

TEST(WinHttpClientTest, EnforcesTheBodyLimitWithAndWithoutContentLength) {
    for (const char* path : {"/exact", "/exact-stream", "/over", "/over-stream"}) {
        HttpRequest request = get(path);
        request.max_body_bytes = 4096;
        const auto response = http_get(request);
        if (std::string(path).starts_with("/exact")) {
            ASSERT_TRUE(response.ok()) << path << ": " << response.error();
            EXPECT_EQ(response.value().body.size(), 4096u) << path;
        } else {
            ASSERT_FALSE(response.ok()) << path;
            EXPECT_EQ(response.error(), "response body exceeds the limit of 4096 bytes") << path;
        }
    }
}

TEST(WinHttpClientTest, GivesUpOnSlowTransfersAndAtTheTimeLimit) {
    for (const char* path : {"/trickle", "/silent"}) {
        HttpRequest request = get(path);
        request.low_speed_time_seconds = 2;
        const auto start = std::chrono::steady_clock::now();
        const auto response = http_get(request);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(response.ok()) << path;
        EXPECT_EQ(response.error(), "the transfer was slower than 1024 bytes per second for 2 seconds") << path;
        EXPECT_LT(took, std::chrono::milliseconds(4500)) << path;
    }
    HttpRequest request = get("/steady");
    request.low_speed_limit_bytes = 1;
    request.total_time_limit_seconds = 2;
    const auto start = std::chrono::steady_clock::now();
    const auto response = http_get(request);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error(), "the answer did not arrive within 2 seconds");
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(3500));
}

TEST(WinHttpClientTest, StreamsOnlyTheFinalAnswerAfterItsHead) {
    RecordingReceiver moved;
    HttpRequest request = get("/r302");
    const auto redirected = http_get_streamed(request, moved);
    ASSERT_TRUE(redirected.ok()) << redirected.error();
    ASSERT_EQ(moved.starts.size(), 1u);
    EXPECT_EQ(moved.starts[0].status, 200);
    EXPECT_EQ(moved.starts[0].content_length, std::optional<std::size_t>(5));
    EXPECT_EQ(moved.starts[0].content_type, "image/png; name=hello");  // the final answer's, not the redirect's
    EXPECT_EQ(moved.body, "hello");

    RecordingReceiver large;
    ASSERT_TRUE(http_get_streamed(get("/final"), large).ok());
    ASSERT_EQ(large.starts.size(), 1u);
    EXPECT_EQ(large.starts[0].content_length, std::optional<std::size_t>(204800));
    EXPECT_EQ(large.body.size(), 204800u);
    EXPECT_GT(large.pieces, 1);  // handed on as it came

    // Nothing listens on port 1.
    HttpRequest closed;
    closed.url = "http://127.0.0.1:1/";
    const auto refused = http_get(closed);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().empty());
    HttpRequest odd;
    odd.url = "ftp://127.0.0.1/";
    EXPECT_EQ(http_get(odd).error(), "URL scheme not supported: ftp");
}

// A named proxy nobody listens at (port 1 of the loopback interface): an error of the kind
// proxy that names it, never "no network".
TEST(WinHttpClientTest, AProxyThatRefusesIsNamedAndIsNotANetworkOutage) {
    HttpRequest request = get("/hello");
    request.proxy = HttpProxy{"http://127.0.0.1:1", {}};
    const auto response = http_get(request);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error_kind(), ErrorKind::proxy) << response.error();
    // WinHTTP tells a refusal apart only where the socket's own error comes through (wine).
    EXPECT_TRUE(response.error() == "the proxy http://127.0.0.1:1 refused the connection" ||
                response.error() == "the proxy http://127.0.0.1:1 could not be reached")
        << response.error();
}

}  // namespace
}  // namespace ombrel::platform
