#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"
#include "desktop/url_opener.h"

namespace ombrel::desktop {

// How long an opener waits for its launcher. A launcher normally hands the URL
// to the browser and ends at once; one that runs the browser in the foreground
// is still running then, and counts as launched.
inline constexpr std::chrono::milliseconds kLauncherVerdictTime{std::chrono::seconds(3)};

// Starts the launcher with the arguments, detached (every standard stream on
// the null device, a process group of its own that quitting leaves alone), and
// waits for it at most `verdict_time`. Failing to start gives the operating
// system's text. An end other than exit status 0 gives "Launcher failed with
// {}": as the answer when it comes in time, else later through `late_failure`.
// Every URL opener runs its program through this.
Status run_launcher(const std::string& launcher, const std::vector<std::string>& arguments,
                    const LateFailure& late_failure, std::chrono::milliseconds verdict_time = kLauncherVerdictTime);

}  // namespace ombrel::desktop
