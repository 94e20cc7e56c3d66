#include "base/system_log.h"

namespace ombrel::log {

// Standard error is the whole log here.
void send_to_system_log(Level /*level*/, std::string_view /*line*/) {}

}  // namespace ombrel::log
