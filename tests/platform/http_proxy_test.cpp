#include "platform/http_proxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http_rules.h"
#include "tests/support/test_env.h"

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

    // Reversed: the exceptions are the only hosts the proxy serves.
    const HttpProxy only_for{"http://proxy:3128", {"localhost", "10.0.0.0/8"}, true};
    EXPECT_EQ(proxy_url_for(only_for, "https://service.example/today"), "");
    EXPECT_EQ(proxy_url_for(only_for, "http://localhost:8000/today"), "http://proxy:3128");
    EXPECT_EQ(proxy_url_for(only_for, "https://10.2.3.4/p.jpg"), "http://proxy:3128");
    EXPECT_EQ(proxy_url_for(HttpProxy{"http://proxy:3128", {}, true}, "https://service.example/"), "");
}

TEST(HttpProxyTest, TheEnvironmentsProxyAsLibcurlReadsIt) {
    const char* names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY",  "HTTP_PROXY",  "no_proxy",    "NO_PROXY"};
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> set;
        const char* url;
        HttpProxy expected;
    };
    const Case cases[] = {
        {"nothing set", {}, "https://s/", {}},
        {"http_proxy for http", {{"http_proxy", "http://h:1"}}, "http://s/", {"http://h:1", {}}},
        {"not for https", {{"http_proxy", "http://h:1"}}, "https://s/", {}},
        {"HTTP_PROXY in capitals never", {{"HTTP_PROXY", "http://h:1"}}, "http://s/", {}},
        {"HTTPS_PROXY in capitals", {{"HTTPS_PROXY", "http://s:2"}}, "https://s/", {"http://s:2", {}}},
        {"https_proxy first",
         {{"https_proxy", "http://a:1"}, {"HTTPS_PROXY", "http://b:2"}},
         "https://s/",
         {"http://a:1", {}}},
        {"all_proxy after", {{"ALL_PROXY", "socks5h://k:3"}}, "https://s/", {"socks5h://k:3", {}}},
        {"empty: none, all_proxy unread", {{"http_proxy", ""}, {"all_proxy", "http://k:3"}}, "http://s/", {}},
        {"no_proxy by commas and blanks",
         {{"http_proxy", "h:1"}, {"no_proxy", "localhost, .corp,,10.0.0.0/8 example.com"}},
         "http://s/",
         {"h:1", {"localhost", ".corp", "10.0.0.0/8", "example.com"}}},
        {"NO_PROXY in capitals", {{"http_proxy", "h:1"}, {"NO_PROXY", "*"}}, "http://s/", {"h:1", {"*"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<testing::ScopedEnv>> env;
        for (const char* name : names) {
            std::optional<std::string> value;
            for (const auto& [set_name, set_value] : c.set)
                if (std::string(set_name) == name) value = set_value;
            env.push_back(std::make_unique<testing::ScopedEnv>(name, value));
        }
        EXPECT_EQ(environment_proxy_for(c.url), c.expected) << c.name;
    }
}

TEST(HttpProxyTest, AProxysUserNameAndPasswordNeverShow) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        // A "%" that escapes nothing and a "#" in the password: not a URL at all, and still hidden.
        {"http://alice:s3cr3tPW%zz#1@127.0.0.1:3128", "http://***@127.0.0.1:3128"},
        {"http://alice:p@ss@proxy.example:8080/", "http://***@proxy.example:8080"},
        {"http://alice:pa/ss?@proxy.example:8080", "http://***@proxy.example:8080"},
        {"http://al%40ice:pw%25@[fd00::1]:3128", "http://***@[fd00::1]:3128"},
        {"socks5h://bob:x@socks.example", "socks5h://***@socks.example"},
        {"alice:pw@10.0.0.1:3128", "http://***@10.0.0.1:3128"},
        {"http://alice@h:1", "http://***@h:1"},
        {"http://:pw@h:1", "http://***@h:1"},
        {"file:///alice:pw@etc/passwd", "file://***@etc"},
        // No user name or password: as it is, without a path.
        {"http://127.0.0.1:3128", "http://127.0.0.1:3128"},
        {"HTTPS://[::1]:443/path?x#y", "HTTPS://[::1]:443"},
        {"proxy.example:3128", "http://proxy.example:3128"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxy_display_name(c.url), c.shown) << c.url;
        EXPECT_EQ(has_credentials(c.url), std::string(c.shown).find("***@") != std::string::npos) << c.url;
    }

    // Every text that names a proxy names it so.
    const std::string url = "http://alice:s3cr3tPW%zz#1@127.0.0.1:3128";
    const std::string texts[] = {
        http_rules::proxy_address_error(url),     http_rules::proxy_scheme_error(url),
        http_rules::proxy_name_error(url),        http_rules::proxy_refused_error(url),
        http_rules::proxy_unreachable_error(url), http_rules::proxy_silent_error(url, 60),
        http_rules::proxy_closed_error(url),      http_rules::proxy_tunnel_error(url, 403),
        http_rules::proxy_password_error(url),
    };
    for (const std::string& text : texts) {
        EXPECT_NE(text.find("the proxy http://***@127.0.0.1:3128"), std::string::npos) << text;
        EXPECT_EQ(text.find("alice"), std::string::npos) << text;
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
    }
    EXPECT_EQ(http_rules::proxy_refused_error("http://127.0.0.1:3128"),
              "the proxy http://127.0.0.1:3128 refused the connection");
    EXPECT_EQ(http_rules::proxy_password_error("http://127.0.0.1:3128"),
              "the proxy http://127.0.0.1:3128 asks for a password, which is not supported");
    EXPECT_EQ(http_rules::proxy_password_error(url),
              "the proxy http://***@127.0.0.1:3128 did not accept the user name and password it was given");
    EXPECT_EQ(http_rules::proxy_password_error(""), "the proxy asks for a password, which is not supported");
}

TEST(HttpProxyTest, AddressesThatCannotBeAProxy) {
    struct Case {
        const char* url;
        ProxyAddressProblem problem;
    };
    const Case cases[] = {
        {"http://127.0.0.1:3128", ProxyAddressProblem::none},
        {"", ProxyAddressProblem::none},
        {"proxy.example:3128", ProxyAddressProblem::none},
        {"HTTPS://proxy.example", ProxyAddressProblem::none},
        {"socks5h://alice:p@ss@[fd00::1]:1080/", ProxyAddressProblem::none},
        {"socks4a://k:1", ProxyAddressProblem::none},
        {"http://h:", ProxyAddressProblem::none},
        {"file:///etc/passwd", ProxyAddressProblem::scheme},
        {"ftp://h:21", ProxyAddressProblem::scheme},
        // The "#" ends the address before the "@": host "alice", port "s3cr3tPW%zz".
        {"http://alice:s3cr3tPW%zz#1@127.0.0.1:3128", ProxyAddressProblem::address},
        {"http://h:65536", ProxyAddressProblem::address},
        {"http://h:0", ProxyAddressProblem::address},
        {"http://h:31x8", ProxyAddressProblem::address},
        {"http://:3128", ProxyAddressProblem::address},
        {"http://pro xy:3128", ProxyAddressProblem::address},
        {"http://[fd00::1:3128", ProxyAddressProblem::address},
        {"http://[::1]3128", ProxyAddressProblem::address},
        {"http://fd00::1:3128", ProxyAddressProblem::address},
    };
    for (const Case& c : cases) EXPECT_EQ(proxy_address_problem(c.url), c.problem) << c.url;
}

}  // namespace
}  // namespace ombrel::platform
