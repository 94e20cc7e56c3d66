/*
 * Exercises http_get and http_get_streamed against a local test server whose routes are described
 * in JSON: status, headers, body, delays and redirect chains. Each test sets its routes, sends a
 * request and checks the result or the exact error text; many also check which requests the server
 * recorded, which shows what was never sent. The plain HTTP tests share one server that is reset
 * before each test, while the TLS tests build their own with freshly made certificates. Several
 * tests measure elapsed time, so their delays and bounds have to be changed together.
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace ombrel::platform {
namespace {

using nlohmann::json;
using testing::TestService;

// One server serves the whole suite. Tests reuse paths such as /final and count the requests made
// to them, so they rely on the reset in SetUp and would disturb each other if run at the same time
// in one process.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }
    void SetUp() override { service_->reset(); }

    static HttpRequest get(const std::string& path) {
        HttpRequest request;
        request.url = service_->url(path);
        return request;
    }

    static std::unique_ptr<TestService> service_;
};
std::unique_ptr<TestService> HttpClientTest::service_;

TEST_F(HttpClientTest, SendsOnlyTheGivenHeadersBesidesHost) {
    service_->set_route("/h", {{"body", "hello"}});
    HttpRequest request = get("/h");
    // The empty value is an edge case of its own: libcurl drops a custom header written as
    // "x-empty:" and sends it only when written as "x-empty;".
    request.headers = {{"client-version", "0.1.0"}, {"x-empty", ""}};

    auto response = http_get(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().status, 200);
    EXPECT_EQ(response.value().body, "hello");

    auto seen = service_->requests_for("/h");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    std::set<std::string> names;
    for (const auto& header : seen[0].headers) names.insert(header.first);
    // An exact match also rules out headers libcurl adds by itself, such as Accept. The set hides
    // repeated names, which the header_values checks below would reveal.
    EXPECT_EQ(names, (std::set<std::string>{"Host", "client-version", "x-empty"}));
    EXPECT_EQ(seen[0].header_values("client-version"), std::vector<std::string>{"0.1.0"});
    EXPECT_EQ(seen[0].header_values("x-empty"), std::vector<std::string>{""});
}

TEST_F(HttpClientTest, RefusesHeaderValuesThatWouldSplitTheHeaderBlock) {
    service_->set_route("/h", {{"body", "x"}});
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone, it
    // would end after "a".
    for (const std::string& value : {std::string("a\r\nx-injected: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
        HttpRequest request = get("/h");
        request.headers = {{"client-device-uuid", value}};
        auto response = http_get(request);
        ASSERT_FALSE(response.ok());
        EXPECT_EQ(response.error(), "header client-device-uuid holds a line break or NUL character");
    }
    // Each value has to be refused before anything is sent, so the server has seen no request at
    // all.
    EXPECT_TRUE(service_->requests().empty());
}

TEST_F(HttpClientTest, ReturnsAnyFinalStatusWithItsBody) {
    service_->set_route("/err", {{"status", 500}, {"body", "{\"a\":1}"}});
    service_->set_route("/none", {{"status", 204}});
    auto err = http_get(get("/err"));
    ASSERT_TRUE(err.ok()) << err.error();
    EXPECT_EQ(err.value().status, 500);
    EXPECT_EQ(err.value().body, "{\"a\":1}");
    auto none = http_get(get("/none"));
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_EQ(none.value().status, 204);
    EXPECT_EQ(none.value().body, "");
}

TEST_F(HttpClientTest, FollowsEveryRedirectStatusWithALocation) {
    service_->set_route("/final", {{"body", "arrived"}});
    for (int status : {301, 302, 303, 307, 308}) {
        service_->set_route("/move", {{"status", status}, {"headers", json::array({{"Location", "/final"}})}});
        auto response = http_get(get("/move"));
        ASSERT_TRUE(response.ok()) << status << ": " << response.error();
        EXPECT_EQ(response.value().status, 200) << status;
        EXPECT_EQ(response.value().body, "arrived") << status;
    }
}

TEST_F(HttpClientTest, FollowsAtMostOneHundredRedirects) {
    service_->set_route("/final", {{"body", "arrived"}});
    // The limit is inclusive: a chain of 100 redirects still arrives at /final, while one of 101
    // fails.
    service_->set_route("/hundred", {{"chain", {{"count", 100}, {"to", "/final"}}}});
    service_->set_route("/more", {{"chain", {{"count", 101}, {"to", "/final"}}}});
    service_->set_route("/loop", {{"status", 302}, {"headers", json::array({{"Location", "/loop"}})}});

    auto hundred = http_get(get("/hundred"));
    ASSERT_TRUE(hundred.ok()) << hundred.error();
    EXPECT_EQ(hundred.value().body, "arrived");
    EXPECT_EQ(service_->requests_for("/final").size(), 1u);

    auto more = http_get(get("/more"));
    ASSERT_FALSE(more.ok());
    EXPECT_NE(more.error().find("redirect"), std::string::npos) << more.error();

    auto loop = http_get(get("/loop"));
    ASSERT_FALSE(loop.ok());
    // A loop is not detected as such; it runs into the same redirect limit and so gives the same
    // error as the long chain.
    EXPECT_EQ(loop.error(), more.error());
    // Still the single request from /hundred: the chain of 101 was stopped before its last hop.
    EXPECT_EQ(service_->requests_for("/final").size(), 1u);
}

TEST_F(HttpClientTest, RefusesRedirectsWithoutLocationOrToOtherSchemes) {
    service_->set_route("/bare", {{"status", 302}, {"body", "moved"}});
    auto bare = http_get(get("/bare"));
    ASSERT_FALSE(bare.ok());
    // Other final statuses are returned with their body, but a redirect that leads nowhere is an
    // error, so a caller cannot take "moved" for the answer.
    EXPECT_EQ(bare.error(), "redirect with HTTP status 302 has no Location header");

    testing::TempDir dir;
    // The file really exists, so the failures below come from the scheme and not from a missing
    // file.
    testing::write_file(dir.path() / "secret", "local file");
    const std::string file_url = "file://" + (dir.path() / "secret").string();
    service_->set_route("/to-file", {{"status", 302}, {"headers", json::array({{"Location", file_url}})}});
    auto to_file = http_get(get("/to-file"));
    ASSERT_FALSE(to_file.ok());
    EXPECT_NE(to_file.error().find("not supported"), std::string::npos) << to_file.error();

    // The same address without a redirect: the first URL is held to the same schemes as the later
    // ones.
    HttpRequest direct;
    direct.url = file_url;
    auto file = http_get(direct);
    ASSERT_FALSE(file.ok());
    EXPECT_NE(file.error().find("not supported"), std::string::npos) << file.error();
}

TEST_F(HttpClientTest, RefusesUrlsThatAreNotAbsolute) {
    // libcurl guesses a scheme when there is none and would look up "picture.jpg" as a host name,
    // so a relative URL needs a refusal of its own.
    for (const std::string url : {"/today", "picture.jpg", ""}) {
        HttpRequest request;
        request.url = url;
        auto response = http_get(request);
        ASSERT_FALSE(response.ok()) << url;
        EXPECT_FALSE(response.error().empty());
    }
}

TEST_F(HttpClientTest, EnforcesTheBodyLimitWithAndWithoutContentLength) {
    constexpr std::size_t limit = 4096;
    struct Case {
        const char* path;
        std::size_t size;
        bool announced;
        bool fits;
    };
    // The limit is inclusive: 4096 bytes pass and 4097 fail. Without a Content-Length the excess
    // shows only while the body arrives, yet the error must read the same.
    for (const Case c : {Case{"/exact", limit, true, true}, Case{"/exact-stream", limit, false, true},
                         Case{"/over", limit + 1, true, false}, Case{"/over-stream", limit + 1, false, false}}) {
        service_->set_route(c.path, {{"body_size", c.size}, {"content_length", c.announced}});
        HttpRequest request = get(c.path);
        request.max_body_bytes = limit;
        auto response = http_get(request);
        if (c.fits) {
            ASSERT_TRUE(response.ok()) << c.path << ": " << response.error();
            EXPECT_EQ(response.value().body.size(), c.size) << c.path;
        } else {
            ASSERT_FALSE(response.ok()) << c.path;
            EXPECT_EQ(response.error(), "response body exceeds the limit of 4096 bytes") << c.path;
        }
    }
}

// A server that keeps the connection alive with a few bytes a second, or sends
// nothing at all, is given up once the low-speed window has passed.
TEST_F(HttpClientTest, GivesUpOnATransferSlowerThanTheLowSpeedLimit) {
    service_->set_route("/trickle", {{"body", std::string(16, 't')}, {"drip", 0.3}});
    service_->set_route("/silent", {{"body", "late"}, {"delay", 5}});
    for (const char* path : {"/trickle", "/silent"}) {
        HttpRequest request = get(path);
        request.low_speed_time_seconds = 2;  // at the default rate, 1024 bytes per second
        const auto start = std::chrono::steady_clock::now();
        auto response = http_get(request);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(response.ok()) << path;
        EXPECT_EQ(response.error(), "the transfer was slower than 1024 bytes per second for 2 seconds") << path;
        // Left alone, /trickle would end after about 16 x 0.3 = 4.8 seconds and /silent would
        // answer after 5. A failure within 4.5 seconds therefore comes from the client giving up,
        // not from the server finishing.
        EXPECT_LT(took, std::chrono::milliseconds(4500)) << path;
    }
}

// The time limit covers the whole exchange: a body that keeps coming fast
// enough for the low-speed limit, and redirects that are each quick enough.
TEST_F(HttpClientTest, GivesUpWhenTheWholeAnswerTakesLongerThanTheTimeLimit) {
    service_->set_route("/final", {{"body", "arrived"}, {"delay", 0.6}});
    service_->set_route("/steady", {{"body", std::string(40, 's')}, {"drip", 0.1}});
    // Three redirects and the final answer, each delayed by 0.6 seconds, add up to 2.4 seconds.
    // That passes the limit of 2 only if the clock is not restarted at each hop.
    service_->set_route("/hops", {{"chain", {{"count", 3}, {"to", "/final"}}}, {"delay", 0.6}});
    for (const char* path : {"/steady", "/hops"}) {
        HttpRequest request = get(path);
        // /steady sends about 10 bytes a second, which the default rate of 1024 would count as too
        // slow. Lowering the rate to 1 leaves the total time limit as the only one that can end
        // the transfer.
        request.low_speed_limit_bytes = 1;
        request.total_time_limit_seconds = 2;
        const auto start = std::chrono::steady_clock::now();
        auto response = http_get(request);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(response.ok()) << path;
        EXPECT_EQ(response.error(), "the answer did not arrive within 2 seconds") << path;
        // The bound sits 100 ms below the limit to allow for timer rounding, and still shows that
        // the client did not give up early.
        EXPECT_GE(took, std::chrono::milliseconds(1900)) << path;
        EXPECT_LT(took, std::chrono::milliseconds(3500)) << path;
    }
    // Within the limit, the same route arrives.
    HttpRequest request = get("/final");
    request.total_time_limit_seconds = 2;
    auto response = http_get(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().body, "arrived");
}

// Records what the streaming client hands on, and can refuse the answer.
class RecordingReceiver : public HttpBodyReceiver {
public:
    // The head is stored before the refusal is returned, so a test can see which answer was
    // refused. An empty refusal accepts every answer.
    Status start(const HttpAnswerHead& head) override {
        starts.push_back(head);
        if (!refusal.empty()) return make_error(refusal);
        return {};
    }
    // A piece that comes before any head is turned into an error, so each streamed test that
    // expects success also checks the order of the calls.
    Status append(std::string_view bytes) override {
        if (starts.empty()) return make_error("body before head");
        body.append(bytes);
        ++pieces;
        return {};
    }

    std::string refusal;
    std::vector<HttpAnswerHead> starts;
    std::string body;
    int pieces = 0;
};

TEST_F(HttpClientTest, StreamsOnlyTheFinalAnswerToTheReceiverAfterItsHead) {
    // libcurl hands over a body in pieces of at most 16 KiB by default, so 200 KiB has to arrive
    // in several calls.
    constexpr std::size_t kBytes = 200 * 1024;
    // The odd case and the outer spaces are deliberate: header names match in any case, and the
    // value is expected trimmed at both ends but unchanged inside.
    service_->set_route("/final",
                        {{"body_size", kBytes}, {"headers", json::array({{"content-TYPE", " image/png; name=x "}})}});
    service_->set_route("/move", {{"status", 302},
                                  {"body", "moved"},
                                  {"headers", json::array({{"Location", "/final"}, {"Content-Type", "text/html"}})}});
    service_->set_route("/unannounced", {{"body_size", kBytes}, {"content_length", false}});

    RecordingReceiver moved;
    auto status = http_get_streamed(get("/move"), moved);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status.value(), 200);
    ASSERT_EQ(moved.starts.size(), 1u);
    EXPECT_EQ(moved.starts[0].status, 200);
    EXPECT_EQ(moved.starts[0].content_length, kBytes);
    EXPECT_EQ(moved.starts[0].content_type, "image/png; name=x");  // the final answer's, not the redirect's
    EXPECT_EQ(moved.body.size(), kBytes);
    EXPECT_GT(moved.pieces, 1);  // handed on as it came, not in one piece at the end
    auto whole = http_get(get("/final"));
    ASSERT_TRUE(whole.ok()) << whole.error();
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two bodies of 200 KiB.
    EXPECT_TRUE(moved.body == whole.value().body);

    RecordingReceiver unannounced;
    ASSERT_TRUE(http_get_streamed(get("/unannounced"), unannounced).ok());
    ASSERT_EQ(unannounced.starts.size(), 1u);
    // An unknown length is nullopt, not 0, so a receiver can tell it from an empty body. A missing
    // content type is simply an empty string.
    EXPECT_EQ(unannounced.starts[0].content_length, std::nullopt);
    EXPECT_EQ(unannounced.starts[0].content_type, "");
    EXPECT_TRUE(unannounced.body == whole.value().body);
}

TEST_F(HttpClientTest, ARefusalOrAnAnnouncedLengthOverTheLimitEndsTheTransferBeforeAnyBody) {
    // The client does not judge the status: the 404 reaches start like any other answer, and the
    // receiver's own message comes back as the error.
    service_->set_route("/missing", {{"status", 404}, {"body_size", 100 * 1024}});
    RecordingReceiver refusing;
    refusing.refusal = "not wanted";
    auto refused = http_get_streamed(get("/missing"), refusing);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "not wanted");
    ASSERT_EQ(refusing.starts.size(), 1u);
    EXPECT_EQ(refusing.starts[0].status, 404);
    EXPECT_EQ(refusing.pieces, 0);

    service_->set_route("/big", {{"body_size", 100 * 1024}});
    HttpRequest request = get("/big");
    // The announced 102400 bytes exceed 1000, so the client fails before calling start, and the
    // receiver never sees a head whose body could not follow.
    request.max_body_bytes = 1000;
    RecordingReceiver receiver;
    auto over = http_get_streamed(request, receiver);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "response body exceeds the limit of 1000 bytes");
    EXPECT_TRUE(receiver.starts.empty());
    EXPECT_EQ(receiver.pieces, 0);
}

TEST_F(HttpClientTest, ReportsConnectionFailuresWithCurlsDescription) {
    HttpRequest request;
    request.url = "http://127.0.0.1:1/today";  // nothing listens on port 1
    auto response = http_get(request);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().rfind("Couldn't connect to server: ", 0), 0u) << response.error();
}

// A transfer that never reached a server says so by its kind, never by its text; an
// answer, whatever its status or body, is not a missing network.
TEST_F(HttpClientTest, SaysWhenATransferFailedForWantOfANetwork) {
    service_->set_route("/late", {{"body", "late"}, {"delay", 3}});
    service_->set_route("/big", {{"body_size", 2048}});
    struct Case {
        const char* name;
        std::string url;
        long time_limit_seconds;
        bool no_network;
    };
    // The second row gives up after 1 second on an answer delayed by 3. The third does get its
    // answer, 2048 bytes against a limit of 1024, so its failure must not be blamed on the
    // network.
    const Case cases[] = {
        {"connection refused", "http://127.0.0.1:1/today", 60, true},
        {"no answer in time", service_->url("/late"), 1, true},
        {"an answer over the size limit", service_->url("/big"), 60, false},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.url = c.url;
        request.total_time_limit_seconds = c.time_limit_seconds;
        request.max_body_bytes = 1024;
        auto response = http_get(request);
        ASSERT_FALSE(response.ok()) << c.name;
        EXPECT_EQ(response.no_network(), c.no_network) << c.name << ": " << response.error();
    }
    // What libcurl says of a name or a connection it could not make, and of what is no network fault.
    for (const CURLcode code : {CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_RESOLVE_PROXY, CURLE_RECV_ERROR})
        EXPECT_TRUE(means_no_network(code)) << curl_easy_strerror(code);
    // Here a server was reached or the fault is local: a rejected certificate, a failed write, or
    // a connection that closed without a reply.
    for (const CURLcode code : {CURLE_PEER_FAILED_VERIFICATION, CURLE_WRITE_ERROR, CURLE_GOT_NOTHING})
        EXPECT_FALSE(means_no_network(code)) << curl_easy_strerror(code);
}

TEST(HttpClientTlsTest, TrustsTheGivenCaAndNothingElse) {
    testing::TempDir dir;
    const auto certs = testing::make_test_certificates(dir.path());
    TestService service(TestService::Options{0, certs.cert_file, certs.key_file});
    service.set_route("/today", {{"body", "secure"}});

    HttpRequest request;
    request.url = service.url("/today");
    request.ca_file = certs.ca_file;
    auto trusted = http_get(request);
    ASSERT_TRUE(trusted.ok()) << trusted.error();
    EXPECT_EQ(trusted.value().body, "secure");

    // With no CA file given, nothing vouches for the test certificate any more, although server
    // and URL are the same.
    request.ca_file.clear();
    auto untrusted = http_get(request);
    ASSERT_FALSE(untrusted.ok());
    EXPECT_NE(untrusted.error().find("certificate"), std::string::npos) << untrusted.error();
    // Only the trusted request was counted: the second failed in the handshake, before any HTTP
    // was sent.
    EXPECT_EQ(service.requests_for("/today").size(), 1u);
}

// The request's own headers must never leave in clear text once the exchange
// went over TLS: no hop from https to http is taken, wherever the chain began.
TEST(HttpClientTlsTest, NeverFollowsARedirectFromHttpsToHttp) {
    testing::TempDir dir;
    const auto certs = testing::make_test_certificates(dir.path());
    TestService secure(TestService::Options{0, certs.cert_file, certs.key_file});
    TestService plain;
    auto redirect_to = [](const std::string& url) {
        return json{{"status", 302}, {"headers", json::array({{"Location", url}})}};
    };
    secure.set_route("/final", {{"body", "secure"}});
    plain.set_route("/final", {{"body", "plain"}});
    secure.set_route("/to-http", redirect_to(plain.url("/final")));
    // A relative Location is resolved against the current URL, so this redirect stays on https.
    secure.set_route("/to-https", redirect_to("/final"));
    plain.set_route("/to-https", redirect_to(secure.url("/final")));
    // This chain goes http, https, http. Checking only the scheme of the first URL would let the
    // last hop through, so the rule has to look at each hop.
    plain.set_route("/round-trip", redirect_to(secure.url("/to-http")));

    struct Case {
        std::string url;
        std::string body;  // empty: refused
    };
    for (const Case& c : {Case{secure.url("/to-http"), ""}, Case{plain.url("/round-trip"), ""},
                          Case{secure.url("/to-https"), "secure"}, Case{plain.url("/to-https"), "secure"}}) {
        HttpRequest request;
        request.url = c.url;
        request.ca_file = certs.ca_file;
        request.headers = {{"client-device-uuid", "secret"}};
        auto response = http_get(request);
        if (c.body.empty()) {
            ASSERT_FALSE(response.ok()) << c.url;
            EXPECT_EQ(response.error(), "refusing a redirect from https to http") << c.url;
        } else {
            ASSERT_TRUE(response.ok()) << c.url << ": " << response.error();
            EXPECT_EQ(response.value().body, c.body) << c.url;
        }
    }
    // The refusal comes before the hop: the plain server's /final was never asked, so the device
    // header did not reach it from an https answer.
    EXPECT_TRUE(plain.requests_for("/final").empty());
    // One request for each of the two chains that end on https.
    EXPECT_EQ(secure.requests_for("/final").size(), 2u);
}

}  // namespace
}  // namespace ombrel::platform
