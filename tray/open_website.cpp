#include "tray/open_website.h"

#include "app/format.h"
#include "app/service_url.h"
#include "platform/child_process.h"

namespace ombrel {

const char* url_launcher_program() {
#ifdef __APPLE__
    return "/usr/bin/open";
#else
    return "/usr/bin/xdg-open";
#endif
}

Status open_website() { return open_url_with(url_launcher_program(), std::string(service_base_url())); }

Status open_url_with(const std::string& launcher, const std::string& url) {
    ProcessOptions options;
    options.program = launcher;
    options.args = {url};
    options.stdout_to = ChildStream::null_device;
    options.stderr_to = ChildStream::null_device;
    const auto outcome = run_process(options);
    if (!outcome) return make_error(outcome.error());
    if (!outcome.value().success())
        return make_error(format_message("Launcher failed with {}", describe_outcome(outcome.value())));
    return {};
}

}  // namespace ombrel
