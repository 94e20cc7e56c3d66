#include "platform/http_proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrel::platform {
namespace {

TEST(HttpProxyTest, HostOfAUrl) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://Example.COM/today", "example.com"},
        {"http://127.0.0.1:8080/a?b#c", "127.0.0.1"},
        {"http://user:pw@host.example:1/", "host.example"},
        {"https://[::1]:8443/x", "::1"},
        {"https://[FD00::2]/", "fd00::2"},
        {"http://bare", "bare"},
        {"no-scheme/path", ""},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(url_host(url), host) << url;
}

TEST(HttpProxyTest, ExceptionPatternsAgainstHosts) {
    struct Case {
        const char* pattern;
        const char* host;
        bool bypassed;
    };
    const Case cases[] = {
        {"*", "anything.example", true},
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", true},
        {"example.com", "notexample.com", false},
        {".example.com", "example.com", true},
        {"*.example.com", "a.b.example.com", true},
        {"*.Example.com", "WWW.example.com", true},  // hosts come in lower case; patterns need not
        {"*.corp.*", "mail.corp.local", true},
        {"*.corp.*", "corp.local", false},
        {"10.*", "10.1.2.3", true},
        {"10.*", "110.1.2.3", false},
        {"127.0.0.0/8", "127.4.5.6", true},
        {"127.0.0.0/8", "128.0.0.1", false},
        {"169.254/16", "169.254.7.7", true},  // macOS writes the block with its missing parts left out
        {"169.254/16", "169.255.0.1", false},
        {"192.168.1.0/24", "localhost", false},
        {"fd00::/8", "fd12::1", true},
        {"fd00::/8", "fe80::1", false},
        {"::1", "::1", true},
        {"[::1]", "::1", true},
        {"<local>", "intranet", true},
        {"<local>", "intranet.example", false},
        {"<local>", "::1", false},
        {"10.0.0.0/33", "10.0.0.1", false},  // not a block
        {"", "example.com", false},
        {" example.com ", "example.com", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bypasses_proxy({c.pattern}, c.host), c.bypassed) << '"' << c.pattern << "\" for " << c.host;
}

TEST(HttpProxyTest, ProxyOfARequestUrl) {
    const HttpProxy proxy{"http://proxy:3128", {"localhost", "10.0.0.0/8"}};
    EXPECT_EQ(proxy_url_for(proxy, "https://service.example/today"), "http://proxy:3128");
    EXPECT_EQ(proxy_url_for(proxy, "http://localhost:8000/today"), "");
    EXPECT_EQ(proxy_url_for(proxy, "https://10.2.3.4/p.jpg"), "");
    EXPECT_EQ(proxy_url_for(HttpProxy{}, "https://service.example/today"), "");
}

}  // namespace
}  // namespace ombrel::platform
