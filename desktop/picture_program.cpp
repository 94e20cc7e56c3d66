/*
 * Runs the external programs that set a picture and words their results. run_setter_program builds
 * on run_picture_program, turning a failed start, a timeout or a bad exit into one setter_failure
 * text. find_setter_program gives unavailable instead, which lets a method table move on.
 */
#include "desktop/picture_program.h"

#include "base/log.h"
#include "base/lossy_utf8.h"
#include "desktop/program_search.h"

namespace ombrel::desktop {

std::string describe_time_limit(std::chrono::milliseconds limit) {
    // 120000 ms reads as 120 seconds, while 1500 ms stays 1500 milliseconds because whole division
    // would drop the half second.
    if (limit.count() % 1000 == 0) return format_message("{} seconds", limit.count() / 1000);
    return format_message("{} milliseconds", limit.count());
}

std::string not_finished_text(const std::string& tool, std::chrono::milliseconds limit) {
    return format_message("{} did not finish within {}", tool, describe_time_limit(limit));
}

AppError setter_failure(const std::string& tool, const std::string& detail) {
    return make_error(format_message("Failed to set wallpaper with {}: {}", tool, detail));
}

void log_setter_success(const std::string& tool) { LOG_INFO("Wallpaper set successfully with {}", tool); }

Result<std::string> find_setter_program(const std::string& name) {
    auto found = find_program(name);
    if (!found) return make_unavailable(name + " not found on PATH");
    return std::move(*found);
}

Result<platform::ProcessOutcome> run_picture_program(const std::string& program, const std::vector<std::string>& args,
                                                     std::chrono::milliseconds time_limit) {
    platform::ProcessOptions options;
    options.program = program;
    options.args = args;
    // Standard output becomes run_setter_program's result and standard error its failure detail,
    // so both are captured.
    options.stdout_to = platform::ChildStream::capture;
    options.stderr_to = platform::ChildStream::capture;
    options.time_limit = time_limit;
    return platform::run_process(options);
}

Result<std::string> run_setter_program(const std::string& tool, const std::string& program,
                                       const std::vector<std::string>& args, std::chrono::milliseconds time_limit) {
    auto outcome = run_picture_program(program, args, time_limit);
    if (!outcome) return setter_failure(tool, outcome.error());
    // Tested before success() so that the message names the time limit rather than how the process
    // ended.
    if (outcome.value().end == platform::ProcessOutcome::End::timed_out)
        return setter_failure(tool, not_finished_text(tool, time_limit));
    if (!outcome.value().success()) {
        std::string detail = decode_utf8_lossy(outcome.value().stderr_bytes);
        // For text that is all white space the search gives npos, and npos + 1 wraps to 0, so
        // everything is erased and the fallback below applies.
        detail.erase(detail.find_last_not_of(" \t\r\n") + 1);
        if (detail.empty()) detail = platform::describe_outcome(outcome.value());
        return setter_failure(tool, detail);
    }
    return std::move(outcome.value().stdout_bytes);
}

}  // namespace ombrel::desktop
