// The client behind a proxy that only the desktop's own settings name (no proxy variable in
// its environment): GNOME's through the keyfile GSettings backend, KDE's kioslaverc. The
// logging proxy records what it carries; the service what reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/process/client_fixture.h"
#include "tests/support/logging_proxy.h"

namespace ombrel::testing {
namespace {

class SystemProxyTest : public ClientFixture {
protected:
    std::filesystem::path config_home() const { return home() / ".config"; }

    void write_gnome_settings(const std::string& mode, const std::string& ignore_hosts) {
        const std::string port = std::to_string(proxy_.port());
        write_file_creating(config_home() / "glib-2.0/settings/keyfile",
                            "[system/proxy]\nmode='" + mode + "'\nignore-hosts=" + ignore_hosts +
                                "\nautoconfig-url='http://127.0.0.1:9/proxy.pac'\n\n"
                                "[system/proxy/http]\nhost='127.0.0.1'\nport=" +
                                port + "\n\n[system/proxy/https]\nhost='127.0.0.1'\nport=" + port + "\n");
    }

    void write_kde_settings(const std::string& no_proxy_for, bool reversed = false) {
        write_kde_settings_for(proxy_.port(), no_proxy_for, reversed);
    }

    void write_kde_settings_for(int port, const std::string& no_proxy_for, bool reversed) {
        const std::string address = "http://127.0.0.1 " + std::to_string(port);
        write_file_creating(config_home() / "kioslaverc",
                            "[Proxy Settings]\nNoProxyFor=" + no_proxy_for +
                                "\nProxyType=1\nReversedException=" + (reversed ? "true" : "false") +
                                "\nhttpProxy=" + address + "\nhttpsProxy=" + address + "\n");
    }

    static void write_file_creating(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        write_file(path, text);
    }

    // The client of the desktop session, with GNOME's settings read from the keyfile backend.
    ClientOptions session_options(const std::string& desktop) const {
        ClientOptions opts = options();
        opts.extra_env = {{"XDG_CURRENT_DESKTOP", desktop},
                          {"GSETTINGS_BACKEND", "keyfile"},
                          {"XDG_CONFIG_HOME", config_home().string()}};
        return opts;
    }

    // Starts the client with the Global feed saved and waits until its restore is over.
    std::vector<std::string> restore_lines(const std::string& desktop,
                                           const std::map<std::string, std::string>& more_env = {}) {
        save_mode("global");
        ClientOptions opts = session_options(desktop);
        for (const auto& [name, value] : more_env) opts.extra_env[name] = value;
        ClientProcess client(opts);
        EXPECT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: global")) << client.stderr_text();
        quit_with_status_zero(client);
        return client.stderr_lines();
    }

    LoggingProxy proxy_;
};

TEST_F(SystemProxyTest, EveryRequestGoesThroughTheDesktopsProxyExceptToItsExceptions) {
    start_service();
    struct Case {
        const char* name;
        const char* desktop;
        std::string exception;  // a host the settings send straight (reversed: the only one through the proxy)
        bool proxied;
        bool reversed = false;
    };
    const Case cases[] = {
        {"GNOME", "ubuntu:GNOME", "localhost", true},
        {"GNOME, service excepted", "GNOME", "127.0.0.1", false},
        {"KDE", "KDE", "localhost", true},
        {"KDE, service's block excepted", "KDE", "127.0.0.0/8", false},
        {"KDE, the proxy only for the service's block", "KDE", "127.0.0.0/8", true, true},
        {"KDE, the proxy only for another host", "KDE", "example.com", false, true},
    };
    const std::vector<std::string> through_proxy = {"GET " + service().url(kGlobal.service_path),
                                                    "GET " + service().url(picture_path_on_service(kGlobal))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(config_home());
        std::filesystem::remove_all(data_dir());
        service().reset();
        serve_info(kGlobal);
        service().set_route(picture_path_on_service(kGlobal), {{"body_hex", hex_of(kGlobal.picture)}});
        proxy_.clear();
        if (std::string(c.desktop) == "KDE")
            write_kde_settings(c.reversed ? c.exception : "localhost," + c.exception, c.reversed);
        else
            write_gnome_settings("manual", "['::1', '" + c.exception + "']");

        const auto lines = restore_lines(c.desktop);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO - Downloaded wallpaper: " + kGlobal.file_name),
                  lines.end());
        EXPECT_EQ(proxy_.requests(), c.proxied ? through_proxy : std::vector<std::string>{});
        // Through the proxy or not, the service hears the two requests, with the program's two headers.
        const auto asked = service().requests_for(kGlobal.service_path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].header_values("client-version"), std::vector<std::string>{"0.1.0"});
        EXPECT_EQ(service().requests_for(picture_path_on_service(kGlobal)).size(), 1u);
    }
}

TEST_F(SystemProxyTest, AProxyAskingForAPasswordIsNamedInTheErrorLine) {
    start_service();
    write_gnome_settings("manual", "@as []");
    proxy_.ask_for_password(true);

    const auto lines = restore_lines("GNOME");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "ERROR - Failed to restore wallpaper on startup: the proxy http://127.0.0.1:" +
                            std::to_string(proxy_.port()) + " asks for a password, which is not supported"),
              lines.end());
    EXPECT_EQ(proxy_.requests(), std::vector<std::string>{"GET " + service().url(kGlobal.service_path)});
    EXPECT_TRUE(service().requests().empty());
}

// A proxy that cannot be used, from a proxy variable or the desktop's settings: the error line names
// it, and its user name and password appear on no line.
TEST_F(SystemProxyTest, AProxyThatCannotBeUsedIsNamedWithoutItsPassword) {
    start_service();
    // Nothing listens there once the proxy is gone.
    int refusing_port = 0;
    {
        const LoggingProxy gone;
        refusing_port = gone.port();
    }
    const std::string refusing = "127.0.0.1:" + std::to_string(refusing_port);
    struct Case {
        const char* name;
        std::string http_proxy;  // empty: KDE's settings name the refusing proxy
        std::string error;
    };
    const Case cases[] = {
        {"a password with an unescaped % and a #", "http://alice:s3cr3tPW%zz#1@" + refusing,
         "the proxy http://***@" + refusing + " is not a valid proxy address"},
        {"refused", "http://alice:s3cr3tPW@" + refusing,
         "the proxy http://***@" + refusing + " refused the connection"},
        {"a file", "file:///alice:s3cr3tPW@tmp/proxy",
         "the proxy file://***@tmp cannot be used: only http, https and socks proxies are supported"},
        {"KDE's, refused", "", "the proxy http://" + refusing + " refused the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(config_home());
        std::filesystem::remove_all(data_dir());
        service().reset();
        serve_info(kGlobal);
        std::map<std::string, std::string> env;
        if (c.http_proxy.empty()) {
            write_kde_settings_for(refusing_port, "", false);
        } else {
            env["http_proxy"] = c.http_proxy;
        }
        const auto lines = restore_lines("KDE", env);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR - Failed to restore wallpaper on startup: " + c.error),
                  lines.end());
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
            EXPECT_EQ(line.find("alice"), std::string::npos) << line;
        }
        EXPECT_TRUE(service().requests().empty());
    }
}

TEST_F(SystemProxyTest, AnAutomaticConfigurationIsNotFollowedAndSaidSoOnce) {
    start_service();
    write_gnome_settings("auto", "@as []");

    const auto lines = restore_lines("GNOME");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "INFO - The desktop's automatic proxy configuration is not followed; requests go straight "
                         "to the server"),
              1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO - Downloaded wallpaper: " + kGlobal.file_name), lines.end());
    EXPECT_TRUE(proxy_.requests().empty());
}

}  // namespace
}  // namespace ombrel::testing
