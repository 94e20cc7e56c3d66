#include "desktop/proxy_variables.h"

#include <cstdlib>
#include <initializer_list>

namespace ombrel::desktop {

bool environment_names_a_proxy() {
    // libcurl ignores HTTP_PROXY in capitals: a web server's CGI sets it from a request header.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace ombrel::desktop
