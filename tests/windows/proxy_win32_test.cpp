// The proxy of Internet Options under wine: the registry values Internet Options writes,
// read back through WinHttpGetIEProxyConfigForCurrentUser, the three plain values alone
// (written with `reg add`, without the binary record WinHTTP reads), and the WinHTTP client
// through the wine session's logging proxy (tests/support/logging_proxy.py).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/login_item_run_key.h"
#include "desktop/system_proxy.h"
#include "platform/http_client.h"

namespace ombrel {
namespace {

// Beside the Run key, under the same CurrentVersion key of the user's hive.
const std::wstring kCurrentVersion =
    std::wstring(desktop::kRunKey).substr(0, std::wstring(desktop::kRunKey).rfind(L'\\'));
const std::wstring kInternetSettings = kCurrentVersion + L"\\Internet Settings";
const std::wstring kConnections = kInternetSettings + L"\\Connections";

std::string service_url(const std::string& path) {
    const char* base = std::getenv("OMBREL_WIN_TEST_SERVICE");
    return std::string(base != nullptr ? base : "http://127.0.0.1:1") + path;
}

// Named "localhost", not 127.0.0.1 as the service is: wine's WinHTTP sends the path alone,
// not the whole URL, to a proxy that has the server's own host name.
std::string proxy_address() {
    const char* port = std::getenv("OMBREL_WIN_TEST_PROXY_PORT");
    return std::string("localhost:") + (port != nullptr ? port : "1");
}

// Sets one value of the current user's registry (or leaves it to the test), and puts back
// what was there (or nothing) at the end.
class ScopedRegistryValue {
public:
    // Kept as it is now, to be put back.
    ScopedRegistryValue(const std::wstring& key, const wchar_t* name) : key_(key), name_(name) {
        DWORD old_type = 0;
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &old_type, nullptr,
                           &size) == ERROR_SUCCESS) {
            old_.emplace(size);
            old_type_ = old_type;
            ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, old_->data(),
                           &size);
        }
    }
    ScopedRegistryValue(const std::wstring& key, const wchar_t* name, DWORD type, const std::vector<BYTE>& data)
        : ScopedRegistryValue(key, name) {
        write(type, data);
    }
    ~ScopedRegistryValue() {
        if (old_) {
            write(old_type_, *old_);
        } else {
            remove();
        }
    }
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

    void remove() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_); }

private:
    void write(DWORD type, const std::vector<BYTE>& data) {
        HKEY key = nullptr;
        ASSERT_EQ(
            ::RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(::RegSetValueExW(key, name_, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

    std::wstring key_;
    const wchar_t* name_;
    std::optional<std::vector<BYTE>> old_;
    DWORD old_type_ = 0;
};

std::vector<BYTE> dword(DWORD value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    return {bytes, bytes + sizeof value};
}

std::vector<BYTE> wide_string(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return {bytes, bytes + (text.size() + 1) * sizeof(wchar_t)};
}

// DefaultConnectionSettings as Internet Options writes it: a version, a counter, the flags
// (1 direct, 2 the proxy below), then the proxy, the bypass list and the script's URL, each
// a length and its ANSI text.
std::vector<BYTE> connection_settings(const std::string& proxy, const std::string& bypass) {
    std::vector<BYTE> out;
    auto add_dword = [&out](DWORD value) {
        const auto bytes = dword(value);
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    auto add_text = [&](const std::string& text) {
        add_dword(static_cast<DWORD>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    };
    add_dword(0x46);
    add_dword(1);
    add_dword(0x1 | 0x2);
    add_text(proxy);
    add_text(bypass);
    add_text("");
    out.resize(out.size() + 32, 0);
    return out;
}

// `reg add "HKCU\<key>" /v NAME /t TYPE /d DATA /f`, as a tool or a script sets a value; its exit status.
DWORD reg_add(const std::wstring& key, const std::wstring& name, const std::wstring& type, const std::wstring& data) {
    std::wstring command =
        L"reg.exe add \"HKCU\\" + key + L"\" /v " + name + L" /t " + type + L" /d \"" + data + L"\" /f";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &child))
        return ::GetLastError();
    ::WaitForSingleObject(child.hProcess, 30000);
    DWORD status = 1;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return status;
}

std::vector<std::string> proxy_log() {
    platform::HttpRequest request;
    request.url = "http://" + proxy_address() + "/_log";
    request.proxy = platform::HttpProxy{};
    const auto response = platform::http_get(request);
    if (!response) return {"cannot read the log: " + response.error()};
    return nlohmann::json::parse(response.value().body).get<std::vector<std::string>>();
}

void control_proxy(const std::string& command) {
    // The control requests are answered on the proxy's own port; WinHTTP here sends only GET.
    platform::HttpRequest request;
    request.url = "http://" + proxy_address() + "/_control?" + command;
    request.proxy = platform::HttpProxy{};
    ASSERT_TRUE(platform::http_get(request).ok());
}

TEST(InternetOptionsProxyTest, TheManualProxyIsFollowedAndAPasswordRequestEndsTheRequest) {
    const std::string proxy_host = proxy_address();
    const std::wstring server(proxy_host.begin(), proxy_host.end());
    ScopedRegistryValue enable(kInternetSettings, L"ProxyEnable", REG_DWORD, dword(1));
    ScopedRegistryValue address(kInternetSettings, L"ProxyServer", REG_SZ, wide_string(server));
    ScopedRegistryValue override_list(kInternetSettings, L"ProxyOverride", REG_SZ, wide_string(L"<local>"));
    ScopedRegistryValue connection(kConnections, L"DefaultConnectionSettings", REG_BINARY,
                                   connection_settings(proxy_address(), "<local>"));

    const std::string url = service_url("/hello");
    const auto proxy = desktop::system_proxy_for(url);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->url, "http://" + proxy_address());
    EXPECT_EQ(proxy->exceptions, std::vector<std::string>{"<local>"});

    control_proxy("clear=1");
    platform::HttpRequest request;
    request.url = url;
    request.proxy = proxy;
    const auto response = platform::http_get(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().body, "hello");
    EXPECT_EQ(proxy_log(), std::vector<std::string>{"GET " + url});

    control_proxy("password=1");
    const auto refused = platform::http_get(request);
    control_proxy("password=0");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the proxy http://" + proxy_address() + " asks for a password, which is not supported");
    EXPECT_EQ(refused.error_kind(), ErrorKind::proxy);
}

// Some tools and policies write only ProxyEnable, ProxyServer and ProxyOverride, without the
// binary record WinHTTP reads: WinHTTP then names no proxy, and the three values are followed.
TEST(InternetOptionsProxyTest, ThePlainValuesAloneAreFollowed) {
    const std::string proxy_host = proxy_address();
    const std::wstring server(proxy_host.begin(), proxy_host.end());
    ScopedRegistryValue connection(kConnections, L"DefaultConnectionSettings");
    connection.remove();
    ScopedRegistryValue enable(kInternetSettings, L"ProxyEnable");
    ScopedRegistryValue address(kInternetSettings, L"ProxyServer");
    ScopedRegistryValue override_list(kInternetSettings, L"ProxyOverride");
    ASSERT_EQ(reg_add(kInternetSettings, L"ProxyServer", L"REG_SZ", L"https=" + server + L";http=" + server), 0u);
    ASSERT_EQ(reg_add(kInternetSettings, L"ProxyOverride", L"REG_SZ", L"*.example.com;<local>"), 0u);
    ASSERT_EQ(reg_add(kInternetSettings, L"ProxyEnable", L"REG_DWORD", L"1"), 0u);

    const std::string url = service_url("/hello");
    const auto proxy = desktop::system_proxy_for(url);
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->url, "http://" + proxy_address());
    EXPECT_EQ(proxy->exceptions, (std::vector<std::string>{"*.example.com", "<local>"}));

    control_proxy("clear=1");
    platform::HttpRequest request;
    request.url = url;
    request.proxy = proxy;
    const auto response = platform::http_get(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value().body, "hello");
    EXPECT_EQ(proxy_log(), std::vector<std::string>{"GET " + url});

    // Switched off, the server named beside it no longer counts (the record stays absent, should
    // anything have written it meanwhile).
    connection.remove();
    ASSERT_EQ(reg_add(kInternetSettings, L"ProxyEnable", L"REG_DWORD", L"0"), 0u);
    const auto off = desktop::system_proxy_for(url);
    EXPECT_TRUE(!off.has_value() || off->url.empty()) << off->url;
}

}  // namespace
}  // namespace ombrel
