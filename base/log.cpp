#include "base/log.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "base/log_sink.h"
#include "base/system_log.h"

namespace ombrel::log {

std::atomic<int> g_max_level{static_cast<int>(Level::Off)};

namespace {
std::atomic<bool> g_installed{false};

std::mutex& stderr_lock() {
    // Never destroyed: detached threads may still log while the process exits.
    static auto* lock = new std::mutex;
    return *lock;
}

// One whole line under the lock, so lines of two threads never mix, then the same
// line, without its line feed, to the system's log.
void write_line(Level level, std::string_view line) {
    std::lock_guard<std::mutex> guard(stderr_lock());
    write_log_line(line);
    send_to_system_log(level, line.substr(0, line.size() - 1));
}
}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Off: return "OFF";
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "OFF";
}

void install_console_logger(Level max_level) {
    if (g_installed.exchange(true)) {
        fatal("attempted to set a logger after the logging system was already initialized");
    }
    g_max_level.store(static_cast<int>(max_level), std::memory_order_relaxed);
}

void write_record(Level level, std::string_view message) {
    if (level == Level::Off || level > Level::Info) return;
    std::string line;
    line.reserve(message.size() + 9);
    line.append(level_name(level)).append(" - ").append(message).push_back('\n');
    write_line(level, line);
}

void fatal(std::string_view message) {
    std::string line(message);
    line.push_back('\n');
    write_line(Level::Error, line);
    std::abort();
}

}  // namespace ombrel::log
