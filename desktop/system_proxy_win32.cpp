// The proxy of Internet Options, as WinHTTP reports it for the current user, with
// automatic detection and configuration scripts evaluated by WinHTTP itself. The
// session's own WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY does this only from Windows 8.1
// (and not under wine); asking here follows Internet Options on every version.
// WinHTTP reads the settings from their binary record (DefaultConnectionSettings);
// some tools and policies write only the three plain values beside it, which are
// read when WinHTTP names no proxy.
#include <windows.h>
// windows.h first: winhttp.h needs its types.
#include <winhttp.h>

#include <cwchar>
#include <memory>
#include <string>

#include "desktop/login_item_run_key.h"
#include "desktop/system_proxy.h"
#include "desktop/windows_proxy_list.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {
namespace {

// A string WinHTTP allocated for the caller, freed with GlobalFree as it asks.
class GlobalText {
public:
    explicit GlobalText(LPWSTR text) : text_(text) {}
    ~GlobalText() {
        if (text_ != nullptr) ::GlobalFree(text_);
    }
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;

    const wchar_t* get() const { return text_; }
    std::string utf8() const { return text_ != nullptr ? platform::from_wide(text_) : std::string(); }

private:
    LPWSTR text_;
};

struct HandleCloser {
    void operator()(void* handle) const { ::WinHttpCloseHandle(handle); }
};

// Discovery asks DHCP and DNS; neither it nor fetching a script may hold an update for long.
constexpr int kAutomaticTimeLimitMs = 10000;

// What automatic detection and the script at `script_url` (either may be off) say for
// `url`; nullopt when they give no answer (nothing discovered, the script unreachable).
std::optional<platform::HttpProxy> automatic_proxy(const std::string& url, bool detect, const wchar_t* script_url) {
    std::unique_ptr<void, HandleCloser> session(
        ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return std::nullopt;
    ::WinHttpSetTimeouts(session.get(), kAutomaticTimeLimitMs, kAutomaticTimeLimitMs, kAutomaticTimeLimitMs,
                         kAutomaticTimeLimitMs);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (detect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (script_url != nullptr) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script_url;
    }
    WINHTTP_PROXY_INFO info{};
    const std::wstring wide_url = platform::to_wide(url);
    const bool answered = ::WinHttpGetProxyForUrl(session.get(), wide_url.c_str(), &options, &info);
    const GlobalText proxies(info.lpszProxy);
    const GlobalText bypass(info.lpszProxyBypass);
    if (!answered) return std::nullopt;
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return platform::HttpProxy{};
    return windows_proxy_for_url(proxies.utf8(), bypass.utf8(), url);
}

// Internet Options' own key of the current user: beside the Run key, under the same parent.
const wchar_t* internet_settings_key() {
    static const std::wstring key = [] {
        const std::wstring run_key(kRunKey);
        return run_key.substr(0, run_key.rfind(L'\\')) + L"\\Internet Settings";
    }();
    return key.c_str();
}

// A text value of that key (REG_SZ, or REG_EXPAND_SZ expanded); empty when it is missing,
// empty or of another type.
std::wstring internet_setting_text(const wchar_t* name) {
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, internet_settings_key(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, internet_settings_key(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
        ERROR_SUCCESS)
        return {};
    text.resize(::wcsnlen(text.c_str(), text.size()));
    return text;
}

// The manual proxy as the three values of Internet Options: ProxyEnable (a DWORD, on when
// not 0), ProxyServer and ProxyOverride (the lists windows_proxy_for_url reads). nullopt
// when it is off or names no server.
std::optional<platform::HttpProxy> proxy_of_plain_values(const std::string& url) {
    DWORD enabled = 0;
    DWORD size = sizeof enabled;
    if (::RegGetValueW(HKEY_CURRENT_USER, internet_settings_key(), L"ProxyEnable", RRF_RT_DWORD, nullptr, &enabled,
                       &size) != ERROR_SUCCESS ||
        enabled == 0)
        return std::nullopt;
    const std::wstring server = internet_setting_text(L"ProxyServer");
    if (server.empty()) return std::nullopt;
    const std::wstring bypass = internet_setting_text(L"ProxyOverride");
    return windows_proxy_for_url(platform::from_wide(server), platform::from_wide(bypass), url);
}

}  // namespace

std::optional<platform::HttpProxy> system_proxy_for(const std::string& url) {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&config)) return proxy_of_plain_values(url);
    const GlobalText script(config.lpszAutoConfigUrl);
    const GlobalText proxies(config.lpszProxy);
    const GlobalText bypass(config.lpszProxyBypass);
    if (config.fAutoDetect || script.get() != nullptr) {
        if (auto found = automatic_proxy(url, config.fAutoDetect, script.get())) return found;
        // Without an answer the manual proxy, if one is set, serves, as in Internet Options.
    }
    if (proxies.get() != nullptr) return windows_proxy_for_url(proxies.utf8(), bypass.utf8(), url);
    // WinHTTP names no proxy: the plain values may.
    return proxy_of_plain_values(url);
}

}  // namespace ombrel::desktop
