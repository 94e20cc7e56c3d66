// The libcurl client through a proxy: tests/support/logging_proxy.py records what it carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "tests/support/logging_proxy.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace ombrel::platform {
namespace {

using testing::LoggingProxy;
using testing::TestService;

class HttpProxyClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        service_ = std::make_unique<TestService>();
        proxy_ = std::make_unique<LoggingProxy>();
    }
    static void TearDownTestSuite() {
        service_.reset();
        proxy_.reset();
    }
    void SetUp() override {
        service_->reset();
        proxy_->clear();
        proxy_->ask_for_password(false);
        service_->set_route("/hello", {{"body", "hello"}});
    }

    static HttpRequest through_proxy(const std::string& url, std::vector<std::string> exceptions = {}) {
        HttpRequest request;
        request.url = url;
        request.proxy = HttpProxy{proxy_->url(), std::move(exceptions)};
        return request;
    }

    static std::unique_ptr<TestService> service_;
    static std::unique_ptr<LoggingProxy> proxy_;
};
std::unique_ptr<TestService> HttpProxyClientTest::service_;
std::unique_ptr<LoggingProxy> HttpProxyClientTest::proxy_;

TEST_F(HttpProxyClientTest, PlainRequestGoesThroughTheProxyWithOnlyItsOwnHeaders) {
    HttpRequest request = through_proxy(service_->url("/hello"));
    request.headers = {{"client-version", "0.1.0"}};
    const auto response = http_get(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().body, "hello");
    EXPECT_EQ(proxy_->requests(), std::vector<std::string>{"GET " + service_->url("/hello")});

    const auto seen = service_->requests_for("/hello");
    ASSERT_EQ(seen.size(), 1u);
    std::set<std::string> names;
    // The proxy adds its own "Connection: close" on the way to the server.
    for (const auto& header : seen[0].headers)
        if (header.first != "Connection") names.insert(header.first);
    EXPECT_EQ(names, (std::set<std::string>{"Host", "client-version"}));
}

TEST_F(HttpProxyClientTest, HttpsGoesThroughATunnel) {
    testing::TempDir dir;
    const auto certificates = testing::make_test_certificates(dir.path());
    TestService tls_service({0, certificates.cert_file, certificates.key_file});
    tls_service.set_route("/secret", {{"body", "over tls"}});

    HttpRequest request = through_proxy(tls_service.url("/secret"));
    request.ca_file = certificates.ca_file;
    const auto response = http_get(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().body, "over tls");
    EXPECT_EQ(proxy_->requests(), std::vector<std::string>{"CONNECT 127.0.0.1:" + std::to_string(tls_service.port())});
}

TEST_F(HttpProxyClientTest, ExceptionsAreJudgedAtEveryHop) {
    // A redirect from the proxied host to an excepted one: the second hop goes straight.
    const std::string direct_url = "http://localhost:" + std::to_string(service_->port()) + "/hello";
    service_->set_route("/away", {{"status", 302}, {"headers", nlohmann::json::array({{"Location", direct_url}})}});

    const auto response = http_get(through_proxy(service_->url("/away"), {"localhost"}));
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().body, "hello");
    EXPECT_EQ(proxy_->requests(), std::vector<std::string>{"GET " + service_->url("/away")});
    EXPECT_EQ(service_->requests_for("/hello").size(), 1u);

    proxy_->clear();
    ASSERT_TRUE(http_get(through_proxy(service_->url("/hello"), {"127.0.0.0/8"})).ok());
    EXPECT_TRUE(proxy_->requests().empty());
}

TEST_F(HttpProxyClientTest, AChosenProxyOrNoneStandsOverTheEnvironmentAndUnsetLeavesItToLibcurl) {
    const testing::ScopedEnv variable("http_proxy", proxy_->url());
    const testing::ScopedEnv no_exceptions("no_proxy", std::nullopt);
    const testing::ScopedEnv no_exceptions_upper("NO_PROXY", std::nullopt);
    struct Case {
        const char* name;
        std::optional<HttpProxy> proxy;
        bool through_proxy;
    };
    const Case cases[] = {
        {"unset: the environment's proxy", std::nullopt, true},
        {"none chosen: straight", HttpProxy{}, false},
    };
    for (const Case& c : cases) {
        proxy_->clear();
        HttpRequest request;
        request.url = service_->url("/hello");
        request.proxy = c.proxy;
        ASSERT_TRUE(http_get(request).ok()) << c.name;
        EXPECT_EQ(proxy_->requests().size(), c.through_proxy ? 1u : 0u) << c.name;
    }
}

TEST_F(HttpProxyClientTest, AProxyAskingForAPasswordEndsTheRequestWithItsOwnError) {
    testing::TempDir dir;
    const auto certificates = testing::make_test_certificates(dir.path());
    TestService tls_service({0, certificates.cert_file, certificates.key_file});
    proxy_->ask_for_password(true);

    for (const std::string& url : {service_->url("/hello"), tls_service.url("/hello")}) {
        HttpRequest request = through_proxy(url);
        request.ca_file = certificates.ca_file;
        const auto response = http_get(request);
        ASSERT_FALSE(response.ok()) << url;
        EXPECT_EQ(response.error(), kProxyWantsPassword) << url;
    }
    EXPECT_TRUE(service_->requests().empty());
    EXPECT_TRUE(tls_service.requests().empty());
}

}  // namespace
}  // namespace ombrel::platform
