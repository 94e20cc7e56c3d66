// The libcurl client through a proxy: tests/support/logging_proxy.py records what it carries.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "platform/http_rules.h"
#include "tests/support/logging_proxy.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace ombrel::platform {
namespace {

using testing::LoggingProxy;
using testing::TestService;

// A TCP port on the loopback interface that either refuses every connection (nothing listens
// there) or takes connections into its queue and never answers a byte.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "cannot bind a loopback port";
        port_ = ntohs(address.sin_port);
        if (listening) {
            if (::listen(fd_, 16) != 0) ADD_FAILURE() << "cannot listen";
        } else {
            ::close(fd_);  // the port was free a moment ago and stays so
            fd_ = -1;
        }
    }
    ~LoopbackPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    std::string host_port() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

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
        EXPECT_EQ(response.error(), "the proxy " + proxy_->url() + " asks for a password, which is not supported")
            << url;
        EXPECT_EQ(response.error_kind(), ErrorKind::proxy) << url;

        // One it was given and did not take: said so, and never shown.
        request.proxy->url = "http://alice:s3cr3tPW@127.0.0.1:" + std::to_string(proxy_->port());
        const auto refused = http_get(request);
        ASSERT_FALSE(refused.ok()) << url;
        EXPECT_EQ(refused.error(), "the proxy http://***@127.0.0.1:" + std::to_string(proxy_->port()) +
                                       " did not accept the user name and password it was given")
            << url;
        EXPECT_EQ(refused.error_kind(), ErrorKind::proxy) << url;
    }
    EXPECT_TRUE(service_->requests().empty());
    EXPECT_TRUE(tls_service.requests().empty());
}

// A proxy that cannot be used ends the request with an error of its own kind (not "no network",
// which would wait for the network to come back), naming the proxy without its password, whether
// the request names the proxy or the environment does.
TEST_F(HttpProxyClientTest, AProxyThatCannotBeUsedIsNamedWithoutItsPassword) {
    testing::TempDir dir;
    const auto certificates = testing::make_test_certificates(dir.path());
    TestService tls_service({0, certificates.cert_file, certificates.key_file});
    const LoopbackPort refusing(false);
    const LoopbackPort silent(true);
    const std::string secret = "alice:s3cr3tPW";
    struct Case {
        const char* name;
        std::string proxy;
        std::string error;
    };
    const Case cases[] = {
        {"refused", "http://" + secret + "@" + refusing.host_port(),
         "the proxy http://***@" + refusing.host_port() + " refused the connection"},
        {"silent", "http://" + secret + "@" + silent.host_port(),
         "the proxy http://***@" + silent.host_port() + " did not answer within 2 seconds"},
        {"a name that is none", "http://" + secret + "@proxy.invalid:3128",
         "the name of the proxy http://***@proxy.invalid:3128 could not be resolved"},
        {"not an address", "http://" + secret + "%zz#1@" + refusing.host_port(),
         "the proxy http://***@" + refusing.host_port() + " is not a valid proxy address"},
        {"not a proxy's scheme", "file:///" + secret + "@etc/passwd",
         "the proxy file://***@etc cannot be used: only http, https and socks proxies are supported"},
    };
    for (const Case& c : cases) {
        for (const std::string& url : {service_->url("/hello"), tls_service.url("/hello")}) {
            for (const bool from_environment : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " for " + url + (from_environment ? ", environment" : ""));
                const testing::ScopedEnv http_variable("http_proxy",
                                                       from_environment ? std::optional(c.proxy) : std::nullopt);
                const testing::ScopedEnv https_variable("https_proxy",
                                                        from_environment ? std::optional(c.proxy) : std::nullopt);
                const testing::ScopedEnv no_exceptions("no_proxy", std::nullopt);
                HttpRequest request;
                request.url = url;
                request.ca_file = certificates.ca_file;
                if (!from_environment) request.proxy = HttpProxy{c.proxy, {}};
                // A silent proxy on the way to an https server holds the tunnel's set-up, which the
                // connection's own limit ends; a plain request, the whole exchange's limit.
                request.connect_timeout_seconds = 2;
                request.total_time_limit_seconds = 2;
                const auto response = http_get(request);
                ASSERT_FALSE(response.ok());
                EXPECT_EQ(response.error(), c.error);
                EXPECT_EQ(response.error_kind(), ErrorKind::proxy);
            }
        }
    }
    EXPECT_TRUE(service_->requests().empty());
    EXPECT_TRUE(tls_service.requests().empty());
}

}  // namespace
}  // namespace ombrel::platform
