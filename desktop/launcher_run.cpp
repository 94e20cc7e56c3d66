#include "desktop/launcher_run.h"

#include "base/format.h"
#include "platform/child_process.h"

namespace ombrel::desktop {
namespace {

AppError launcher_failure(const platform::ProcessOutcome& outcome) {
    return make_error(format_message("Launcher failed with {}", platform::describe_outcome(outcome)));
}

}  // namespace

Status run_launcher(const std::string& launcher, const std::vector<std::string>& arguments,
                    const LateFailure& late_failure, std::chrono::milliseconds verdict_time) {
    auto on_late_end = [late_failure](const platform::ProcessOutcome& outcome) {
        if (!outcome.success() && late_failure) late_failure(launcher_failure(outcome));
    };
    const auto verdict = platform::start_detached(launcher, arguments, verdict_time, on_late_end);
    if (!verdict) return verdict.error_record();
    if (verdict.value() && !verdict.value()->success()) return launcher_failure(*verdict.value());
    return {};
}

}  // namespace ombrel::desktop
