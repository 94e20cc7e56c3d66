#include "desktop/opener_launcher.h"

#include "base/format.h"
#include "platform/child_process.h"

namespace ombrel::desktop {

const char* url_launcher_program() {
#ifdef __APPLE__
    return "/usr/bin/open";
#else
    return "/usr/bin/xdg-open";
#endif
}

Status run_launcher(const std::string& launcher, const std::vector<std::string>& arguments) {
    platform::ProcessOptions options;
    options.program = launcher;
    options.args = arguments;
    options.stdout_to = platform::ChildStream::null_device;
    options.stderr_to = platform::ChildStream::null_device;
    const auto outcome = platform::run_process(options);
    if (!outcome) return outcome.error_record();
    if (!outcome.value().success())
        return make_error(format_message("Launcher failed with {}", platform::describe_outcome(outcome.value())));
    return {};
}

Status open_url_with(const std::string& launcher, const std::string& url) { return run_launcher(launcher, {url}); }

UrlOpenerMethod launcher_opener() {
    return {"launcher", true, always_applies,
            [](const std::string& url) { return open_url_with(url_launcher_program(), url); }};
}

}  // namespace ombrel::desktop
