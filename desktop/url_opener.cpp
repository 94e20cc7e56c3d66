#include "desktop/url_opener.h"

namespace ombrel::desktop {

Status open_url(UrlOpenerTable methods, const std::string& url, const LateFailure& late_failure) {
    return first_applicable<Status>(methods, "no URL opener found",
                                    [&](const UrlOpenerMethod& method) { return method.open(url, late_failure); });
}

}  // namespace ombrel::desktop
