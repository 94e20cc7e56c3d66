#include <os/log.h>

#include <string>

#include "base/system_log.h"

// The subsystem is the bundle identifier, given by the build, so that
// `log stream --predicate 'subsystem == "<identifier>"'` and Console find the lines.
#ifndef OMBREL_LOG_SUBSYSTEM
#error "OMBREL_LOG_SUBSYSTEM must name the bundle identifier"
#endif

namespace ombrel::log {

namespace {

os_log_t product_log() {
    // Made once and kept for the life of the process: detached threads may log while it ends.
    static const os_log_t log = os_log_create(OMBREL_LOG_SUBSYSTEM, "app");
    return log;
}

// Error lines are errors there too; Warn and Info lines go out at the default type, not the info
// type: the unified log keeps info messages in memory only, so `log show` and Console's history
// would lose the lines that say what the app did (picture set, feed saved). The line keeps its
// level name, so the two stay apart.
os_log_type_t log_type(Level level) { return level == Level::Error ? OS_LOG_TYPE_ERROR : OS_LOG_TYPE_DEFAULT; }

}  // namespace

void send_to_system_log(Level level, std::string_view line) {
    const std::string text(line);  // %s reads up to a NUL
    // Marked public: the unified log hides dynamic strings as "<private>" otherwise.
    os_log_with_type(product_log(), log_type(level), "%{public}s", text.c_str());
}

}  // namespace ombrel::log
