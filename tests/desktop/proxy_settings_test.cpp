// The readings of the desktops' proxy settings: GNOME's through `gsettings list-recursively`,
// KDE's kioslaverc, and the lists Windows reports. Plain text in, so every system runs them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/desktop_proxy_settings.h"
#include "desktop/gnome_proxy_settings.h"
#include "desktop/kde_proxy_settings.h"
#include "desktop/windows_proxy_list.h"

namespace ombrel::platform {
void PrintTo(const HttpProxy& proxy, std::ostream* out) {
    *out << '"' << proxy.url << "\" except";
    for (const auto& pattern : proxy.exceptions) *out << " \"" << pattern << '"';
    if (proxy.exceptions_reversed) *out << " (reversed)";
}
}  // namespace ombrel::platform

namespace ombrel::desktop {

void PrintTo(const DesktopProxySettings& settings, std::ostream* out) {
    *out << "mode " << static_cast<int>(settings.mode) << ", http \"" << settings.http << "\", https \""
         << settings.https << "\", socks \"" << settings.socks << "\", except";
    for (const auto& pattern : settings.exceptions) *out << " \"" << pattern << '"';
    if (settings.exceptions_reversed) *out << " (reversed)";
}

namespace {

using Mode = DesktopProxySettings::Mode;

TEST(ProxySettingsTest, GnomeListingAsGsettingsPrintsIt) {
    const std::string listing =
        "org.gnome.system.proxy autoconfig-url ''\n"
        "org.gnome.system.proxy ignore-hosts ['localhost', \"it's.example\", '*.corp', 'a\\\\b\\u00e9']\n"
        "org.gnome.system.proxy mode 'manual'\n"
        "org.gnome.system.proxy use-same-proxy true\n"
        "org.gnome.system.proxy.ftp host ''\n"
        "org.gnome.system.proxy.http authentication-user ''\n"
        "org.gnome.system.proxy.http host 'proxy.example'\n"
        "org.gnome.system.proxy.http port 8080\n"
        "org.gnome.system.proxy.https host 'fd00::5'\n"
        "org.gnome.system.proxy.https port 3128\n"
        "org.gnome.system.proxy.socks host 'socks.example'\n"
        "org.gnome.system.proxy.socks port 0\n";
    DesktopProxySettings expected;
    expected.mode = Mode::manual;
    expected.http = "http://proxy.example:8080";
    expected.https = "http://[fd00::5]:3128";
    expected.socks = "socks5h://socks.example";
    expected.exceptions = {"localhost", "it's.example", "*.corp", "a\\b\u00e9"};
    EXPECT_EQ(parse_gnome_proxy_listing(listing), expected);

    struct Case {
        const char* listing;
        std::optional<Mode> mode;  // nullopt: not GNOME's settings at all
    };
    const Case modes[] = {
        {"org.gnome.system.proxy mode 'auto'\norg.gnome.system.proxy autoconfig-url 'http://wpad/p.pac'\n",
         Mode::automatic},
        {"org.gnome.system.proxy mode 'none'\norg.gnome.system.proxy.http host 'proxy'\n", Mode::none},
        {"org.gnome.system.proxy ignore-hosts @as []\n", Mode::none},
        {"", std::nullopt},
        {"org.gnome.desktop.background picture-uri 'file:///p.jpg'\n", std::nullopt},
    };
    for (const Case& c : modes) {
        const auto settings = parse_gnome_proxy_listing(c.listing);
        ASSERT_EQ(settings.has_value(), c.mode.has_value()) << c.listing;
        if (settings) {
            EXPECT_EQ(settings->mode, *c.mode) << c.listing;
        }
    }
}

TEST(ProxySettingsTest, KdeKioslaverc) {
    const std::string text =
        "[Cache Settings]\n"
        "httpProxy=http://not-this-group 1\n"
        "\n"
        "[Proxy Settings]\n"
        "NoProxyFor=localhost, .kde.org,10.0.0.0/8\n"
        "Proxy Config Script=\n"
        "ProxyType=1\n"
        "httpProxy=http://127.0.0.1 3128\n"
        "httpsProxy[$e]=proxy.example:8443\n"
        "socksProxy=socks://socks.example 1080\n";
    DesktopProxySettings expected;
    expected.mode = Mode::manual;
    expected.http = "http://127.0.0.1:3128";
    expected.https = "http://proxy.example:8443";
    expected.socks = "socks5h://socks.example:1080";
    expected.exceptions = {"localhost", ".kde.org", "10.0.0.0/8"};
    EXPECT_EQ(parse_kioslaverc(text), expected);

    const std::pair<const char*, Mode> types[] = {
        {"0", Mode::none}, {"1", Mode::manual}, {"2", Mode::automatic}, {"3", Mode::automatic}, {"4", Mode::none}};
    for (const auto& [type, mode] : types)
        EXPECT_EQ(parse_kioslaverc(std::string("[Proxy Settings]\nProxyType=") + type + "\n").mode, mode) << type;
    EXPECT_EQ(parse_kioslaverc("").mode, Mode::none);

    // ReversedException: the proxy only for the hosts of NoProxyFor, in KConfig's forms of true.
    const std::pair<const char*, bool> reversals[] = {{"true", true},   {"True", true}, {"1", true}, {"yes", true},
                                                      {"false", false}, {"0", false},   {"", false}};
    for (const auto& [value, reversed] : reversals) {
        const auto settings = parse_kioslaverc(std::string("[Proxy Settings]\nProxyType=1\nhttpProxy=http://p 3128\n"
                                                           "NoProxyFor=intranet.example\nReversedException=") +
                                               value + "\n");
        EXPECT_EQ(settings.exceptions_reversed, reversed) << value;
        const platform::HttpProxy proxy = proxy_for_url(settings, "http://intranet.example/");
        EXPECT_EQ(proxy, (platform::HttpProxy{"http://p:3128", {"intranet.example"}, reversed})) << value;
        EXPECT_EQ(platform::proxy_url_for(proxy, "http://www.intranet.example/"), reversed ? "http://p:3128" : "")
            << value;
        EXPECT_EQ(platform::proxy_url_for(proxy, "https://elsewhere.example/"), reversed ? "" : "http://p:3128")
            << value;
    }
    EXPECT_FALSE(parse_kioslaverc("[Other]\nReversedException=true\n").exceptions_reversed);
}

TEST(ProxySettingsTest, TheProxyOfAUrlFollowsItsScheme) {
    DesktopProxySettings settings;
    settings.mode = Mode::manual;
    settings.exceptions = {"localhost"};
    struct Case {
        const char* http;
        const char* https;
        const char* socks;
        const char* url;
        const char* proxy;
    };
    const Case cases[] = {
        {"http://h:1", "http://s:2", "", "https://a/", "http://s:2"},
        {"http://h:1", "http://s:2", "", "http://a/", "http://h:1"},
        {"http://h:1", "", "", "https://a/", "http://h:1"},  // one filled in serves both
        {"", "http://s:2", "", "http://a/", "http://s:2"},
        {"", "", "socks5h://k:3", "https://a/", "socks5h://k:3"},
        {"", "", "", "https://a/", ""},
    };
    for (const Case& c : cases) {
        settings.http = c.http;
        settings.https = c.https;
        settings.socks = c.socks;
        const platform::HttpProxy proxy = proxy_for_url(settings, c.url);
        EXPECT_EQ(proxy.url, c.proxy) << c.url << " with " << c.http << "|" << c.https << "|" << c.socks;
        EXPECT_EQ(proxy.exceptions, proxy.url.empty() ? std::vector<std::string>{} : settings.exceptions);
    }
    settings.https = "http://s:2";
    for (const Mode mode : {Mode::none, Mode::automatic}) {
        settings.mode = mode;
        EXPECT_EQ(proxy_for_url(settings, "https://a/"), platform::HttpProxy{});
    }
}

TEST(ProxySettingsTest, WindowsProxyAndBypassLists) {
    struct Case {
        const char* proxies;
        const char* bypass;
        const char* url;
        platform::HttpProxy expected;
    };
    const Case cases[] = {
        {"127.0.0.1:3128", "<local>;*.corp", "https://s/", {"http://127.0.0.1:3128", {"<local>", "*.corp"}}},
        {"http=h:1;https=s:2", "", "https://s/", {"http://s:2", {}}},
        {"http=h:1;https=s:2", "", "http://s/", {"http://h:1", {}}},
        {"HTTP=h:1 socks=k:3", "", "https://s/", {}},  // no entry for https, and SOCKS is not for WinHTTP
        {"https=http://s:2/", "10.* ; 192.168.*", "https://s/", {"http://s:2", {"10.*", "192.168.*"}}},
        {"first:1;second:2", "", "https://s/", {"http://first:1", {}}},
        {"", "<local>", "https://s/", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows_proxy_for_url(c.proxies, c.bypass, c.url), c.expected) << c.proxies << " for " << c.url;
}

}  // namespace
}  // namespace ombrel::desktop
