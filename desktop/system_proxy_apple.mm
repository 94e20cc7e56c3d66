#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

// The proxy of System Settings › Network › Proxies, read with CFNetwork: the
// settings, the proxies they give one URL (their exceptions applied), and a
// configuration script (PAC) run by CFNetwork itself when the settings name one.

#include <CFNetwork/CFNetwork.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "desktop/proxy_variables.h"
#include "desktop/system_proxy.h"

namespace ombrel::desktop {
namespace {

// Fetching and running a script may not hold an update for long.
constexpr CFTimeInterval kScriptTimeLimitSeconds = 10;

// Releases the Core Foundation object it holds: one the program created or copied.
template <class Ref>
class Owned {
public:
    explicit Owned(Ref ref = nullptr) : ref_(ref) {}
    ~Owned() {
        if (ref_ != nullptr) CFRelease(ref_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Ref get() const { return ref_; }

private:
    Ref ref_;
};

std::string text_of(CFTypeRef value) {
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return {};
    const auto string = static_cast<CFStringRef>(value);
    const CFIndex capacity = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    if (!CFStringGetCString(string, buffer.data(), capacity, kCFStringEncodingUTF8)) return {};
    return std::string(buffer.data());
}

int number_of(CFTypeRef value) {
    int number = 0;
    if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &number);
    return number;
}

// The exceptions of the settings, and "<local>" when names without a dot go straight.
std::vector<std::string> exceptions_of(CFDictionaryRef settings) {
    std::vector<std::string> out;
    const CFTypeRef list = CFDictionaryGetValue(settings, kCFNetworkProxiesExceptionsList);
    if (list != nullptr && CFGetTypeID(list) == CFArrayGetTypeID()) {
        const auto patterns = static_cast<CFArrayRef>(list);
        for (CFIndex i = 0; i < CFArrayGetCount(patterns); ++i) {
            std::string pattern = text_of(CFArrayGetValueAtIndex(patterns, i));
            if (!pattern.empty()) out.push_back(std::move(pattern));
        }
    }
    if (number_of(CFDictionaryGetValue(settings, kCFNetworkProxiesExcludeSimpleHostnames)) != 0)
        out.emplace_back("<local>");
    return out;
}

// How one entry of a proxy list is reached: straight (an empty URL), through a proxy,
// or nullopt for an entry the HTTP client cannot use (or one that needs a script run).
std::optional<std::string> route_of(CFDictionaryRef entry) {
    const CFTypeRef type = CFDictionaryGetValue(entry, kCFProxyTypeKey);
    if (type == nullptr) return std::nullopt;
    if (CFEqual(type, kCFProxyTypeNone)) return std::string();
    const char* scheme = nullptr;
    if (CFEqual(type, kCFProxyTypeHTTP) || CFEqual(type, kCFProxyTypeHTTPS)) scheme = "http://";
    if (CFEqual(type, kCFProxyTypeSOCKS)) scheme = "socks5h://";
    if (scheme == nullptr) return std::nullopt;
    const std::string host = text_of(CFDictionaryGetValue(entry, kCFProxyHostNameKey));
    if (host.empty()) return std::nullopt;
    const int port = number_of(CFDictionaryGetValue(entry, kCFProxyPortNumberKey));
    const bool ipv6 = host.find(':') != std::string::npos;
    std::string url = scheme + (ipv6 ? "[" + host + "]" : host);
    if (port > 0) url += ":" + std::to_string(port);
    return url;
}

struct ScriptAnswer {
    CFArrayRef proxies = nullptr;  // retained; null when the script failed
    bool done = false;
};

void script_finished(void* client, CFArrayRef proxies, CFErrorRef /*error*/) {
    auto* answer = static_cast<ScriptAnswer*>(client);
    answer->done = true;
    if (proxies != nullptr) answer->proxies = static_cast<CFArrayRef>(CFRetain(proxies));
    CFRunLoopStop(CFRunLoopGetCurrent());
}

// Fetches and runs the script at `script` for `target`, on this thread's run loop in a
// mode of its own (nothing else of the thread runs meanwhile), for a limited time.
CFArrayRef copy_proxies_from_script_url(CFURLRef script, CFURLRef target) {
    ScriptAnswer answer;
    CFStreamClientContext context = {0, &answer, nullptr, nullptr, nullptr};
    const Owned<CFRunLoopSourceRef> source(
        CFNetworkExecuteProxyAutoConfigurationURL(script, target, script_finished, &context));
    if (source.get() == nullptr) return nullptr;
    const CFStringRef mode = CFSTR("ombrel.proxy-script");
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), mode);
    const CFAbsoluteTime deadline = CFAbsoluteTimeGetCurrent() + kScriptTimeLimitSeconds;
    while (!answer.done) {
        const CFTimeInterval left = deadline - CFAbsoluteTimeGetCurrent();
        if (left <= 0) break;
        CFRunLoopRunInMode(mode, left, true);
    }
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source.get(), mode);
    return answer.proxies;
}

// The first usable route of a proxy list, running a script an entry names.
std::optional<std::string> first_route(CFArrayRef proxies, CFURLRef target) {
    for (CFIndex i = 0; i < CFArrayGetCount(proxies); ++i) {
        const CFTypeRef item = CFArrayGetValueAtIndex(proxies, i);
        if (item == nullptr || CFGetTypeID(item) != CFDictionaryGetTypeID()) continue;
        const auto entry = static_cast<CFDictionaryRef>(item);
        const CFTypeRef type = CFDictionaryGetValue(entry, kCFProxyTypeKey);
        std::optional<std::string> route;
        if (type != nullptr && CFEqual(type, kCFProxyTypeAutoConfigurationURL)) {
            const CFTypeRef script = CFDictionaryGetValue(entry, kCFProxyAutoConfigurationURLKey);
            if (script == nullptr || CFGetTypeID(script) != CFURLGetTypeID()) continue;
            const Owned<CFArrayRef> answer(copy_proxies_from_script_url(static_cast<CFURLRef>(script), target));
            // A script answers with plain entries only.
            if (answer.get() != nullptr) route = first_route(answer.get(), target);
        } else if (type != nullptr && CFEqual(type, kCFProxyTypeAutoConfigurationJavaScript)) {
            const CFTypeRef script = CFDictionaryGetValue(entry, kCFProxyAutoConfigurationJavaScriptKey);
            if (script == nullptr || CFGetTypeID(script) != CFStringGetTypeID()) continue;
            const Owned<CFArrayRef> answer(
                CFNetworkCopyProxiesForAutoConfigurationScript(static_cast<CFStringRef>(script), target, nullptr));
            if (answer.get() != nullptr) route = first_route(answer.get(), target);
        } else {
            route = route_of(entry);
        }
        if (route) return route;
    }
    return std::nullopt;
}

}  // namespace

std::optional<platform::HttpProxy> system_proxy_for(const std::string& url) {
    if (environment_names_a_proxy()) return std::nullopt;
    const Owned<CFDictionaryRef> settings(CFNetworkCopySystemProxySettings());
    if (settings.get() == nullptr) return std::nullopt;
    const Owned<CFURLRef> target(CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(url.data()),
                                                      static_cast<CFIndex>(url.size()), kCFStringEncodingUTF8,
                                                      nullptr));
    if (target.get() == nullptr) return std::nullopt;
    const Owned<CFArrayRef> proxies(CFNetworkCopyProxiesForURL(target.get(), settings.get()));
    if (proxies.get() == nullptr) return std::nullopt;
    const auto route = first_route(proxies.get(), target.get());
    if (!route) return std::nullopt;
    platform::HttpProxy proxy;
    proxy.url = *route;
    // A redirect to an excepted host goes straight too.
    if (!proxy.url.empty()) proxy.exceptions = exceptions_of(settings.get());
    return proxy;
}

}  // namespace ombrel::desktop
