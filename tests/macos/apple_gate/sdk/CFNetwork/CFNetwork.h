// Apple's <CFNetwork/CFNetwork.h>, only what the macOS edition uses, each with the availability
// Apple's documentation gives (see ../README.md).
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <ombrel_availability.h>

extern "C" {

// The system's proxy settings (Global Proxy Settings Constants).
OMBREL_MACOS(10.6) CFDictionaryRef CFNetworkCopySystemProxySettings(void);
OMBREL_MACOS(10.6) extern const CFStringRef kCFNetworkProxiesExceptionsList;
OMBREL_MACOS(10.6) extern const CFStringRef kCFNetworkProxiesExcludeSimpleHostnames;

// The proxies of one URL: an array of dictionaries, each one proxy.
OMBREL_MACOS(10.5) CFArrayRef CFNetworkCopyProxiesForURL(CFURLRef url, CFDictionaryRef proxySettings);
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyTypeKey;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyHostNameKey;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyPortNumberKey;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyAutoConfigurationURLKey;
OMBREL_MACOS(10.7) extern const CFStringRef kCFProxyAutoConfigurationJavaScriptKey;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyTypeNone;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyTypeHTTP;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyTypeHTTPS;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyTypeSOCKS;
OMBREL_MACOS(10.5) extern const CFStringRef kCFProxyTypeAutoConfigurationURL;
OMBREL_MACOS(10.7) extern const CFStringRef kCFProxyTypeAutoConfigurationJavaScript;

// Configuration scripts (PAC).
typedef void (*CFProxyAutoConfigurationResultCallback)(void* client, CFArrayRef proxyList, CFErrorRef error)
    OMBREL_MACOS(10.8);
OMBREL_MACOS(10.5)
CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationURL(CFURLRef proxyAutoConfigURL, CFURLRef targetURL,
                                                             CFProxyAutoConfigurationResultCallback cb,
                                                             CFStreamClientContext* clientContext);
OMBREL_MACOS(10.5)
CFArrayRef CFNetworkCopyProxiesForAutoConfigurationScript(CFStringRef proxyAutoConfigurationScript, CFURLRef targetURL,
                                                          CFErrorRef* error);

}  // extern "C"
