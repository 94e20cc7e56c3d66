/*
 * Runs the platform's URL launcher by a path chosen at compile time, so PATH plays no part.
 */
#include "desktop/opener_launcher.h"

#include "desktop/launcher_run.h"

namespace ombrel::desktop {

const char* url_launcher_program() {
#ifdef __APPLE__
    return "/usr/bin/open";
#else
    return "/usr/bin/xdg-open";
#endif
}

Status open_url_with(const std::string& launcher, const std::string& url, const LateFailure& late_failure) {
    return run_launcher(launcher, {url}, late_failure);
}

UrlOpenerMethod launcher_opener() {
    // The probe checks nothing, so a missing launcher shows up only when run_launcher is called.
    return {always_applies, [](const std::string& url, const LateFailure& late_failure) {
                return open_url_with(url_launcher_program(), url, late_failure);
            }};
}

}  // namespace ombrel::desktop
