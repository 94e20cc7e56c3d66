#include "wallpaper/refresh_worker.h"

#include <algorithm>

namespace ombrel {

bool RefreshWorker::slept_since_last_look(const platform::MachineClocks& now) {
    const bool slept = platform::slept_between(last_look_, now) >= WorkerPause::kSleepAfterWhichToCatchUp;
    last_look_ = now;
    return slept;
}

std::chrono::milliseconds RefreshWorker::wait(const platform::MachineClocks& now) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_update_ - now.passed);
    return std::clamp(left, std::chrono::milliseconds(0), pause_.clock_check);
}

}  // namespace ombrel
