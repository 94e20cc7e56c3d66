#pragma once

#include <atomic>
#include <string_view>

#include "base/format.h"

namespace ombrel::log {

// Severities, most severe first; the rank is the enumerator's value.
enum class Level : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

std::string_view level_name(Level level);

// The maximum level; Off until a logger is installed, so nothing is written before that.
extern std::atomic<int> g_max_level;

inline bool enabled(Level level) { return static_cast<int>(level) <= g_max_level.load(std::memory_order_relaxed); }

// Installs the console logger as the process-wide logger. A second install is a
// programming error and stops the program.
void install_console_logger(Level max_level);

// Writes one whole line "{level} - {message}\n" to standard error under a lock.
// Debug and Trace records write nothing. A failed write is dropped.
void write_record(Level level, std::string_view message);

// Writes "{message}\n" to standard error under the same lock and aborts: for
// the few failures after which the program cannot go on.
[[noreturn]] void fatal(std::string_view message);

}  // namespace ombrel::log

// A record more verbose than the maximum costs one comparison; its arguments
// are not formatted.
#define OMBREL_LOG(level, ...)                                                                                        \
    do {                                                                                                              \
        if (::ombrel::log::enabled(level)) ::ombrel::log::write_record(level, ::ombrel::format_message(__VA_ARGS__)); \
    } while (0)

#define LOG_ERROR(...) OMBREL_LOG(::ombrel::log::Level::Error, __VA_ARGS__)
#define LOG_WARN(...) OMBREL_LOG(::ombrel::log::Level::Warn, __VA_ARGS__)
#define LOG_INFO(...) OMBREL_LOG(::ombrel::log::Level::Info, __VA_ARGS__)
#define LOG_DEBUG(...) OMBREL_LOG(::ombrel::log::Level::Debug, __VA_ARGS__)
#define LOG_TRACE(...) OMBREL_LOG(::ombrel::log::Level::Trace, __VA_ARGS__)
