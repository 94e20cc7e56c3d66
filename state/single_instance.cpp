#include "state/single_instance.h"

#include "base/log.h"
#include "platform/file_io.h"
#include "state/data_directory.h"

namespace ombrel {

InstanceClaim claim_single_instance(const DataDirectory& directory) {
    auto dir = get_app_dir(directory);
    if (!dir) {
        LOG_WARN("Cannot take the single-instance lock, so a second instance may start: {}", dir.error());
        return InstanceClaim::unguarded;
    }
    const std::string path = join_path(dir.value(), kInstanceLockFileName);
    const auto lock = platform::lock_file_for_this_process(path);
    if (!lock) {
        LOG_WARN("Cannot take the single-instance lock {}, so a second instance may start: {}", path, lock.error());
        return InstanceClaim::unguarded;
    }
    return lock.value() == platform::ProcessLock::held ? InstanceClaim::first : InstanceClaim::already_running;
}

}  // namespace ombrel
