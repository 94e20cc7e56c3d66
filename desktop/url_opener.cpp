#include "desktop/url_opener.h"

namespace ombrel::desktop {

Status open_url(UrlOpenerTable methods, const std::string& url) {
    return first_applicable<Status>(methods, "no URL opener found",
                                    [&](const UrlOpenerMethod& method) { return method.open(url); });
}

}  // namespace ombrel::desktop
