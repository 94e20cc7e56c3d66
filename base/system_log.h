#pragma once

#include <string_view>

#include "base/log.h"

namespace ombrel::log {

// Hands one written log line (without its line feed) to the system's own log as well, where the
// platform has one a user can read when standard error goes nowhere: the unified log on macOS
// (base/system_log_apple.cpp). Elsewhere it does nothing (base/system_log_other.cpp). Called for
// every line the console log writes, under its lock, so both logs keep the same order.
void send_to_system_log(Level level, std::string_view line);

}  // namespace ombrel::log
