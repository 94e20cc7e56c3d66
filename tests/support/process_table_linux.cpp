// What the tests read of a process on Linux: /proc.
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_env.h"

namespace ombrel::testing {

bool process_gone(int pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.compare(close, 3, ") Z") == 0;
}

int thread_count(int pid) {
    const std::string status = read_file(pid == 0 ? std::filesystem::path("/proc/self/status")
                                                  : std::filesystem::path("/proc") / std::to_string(pid) / "status");
    const auto at = status.find("\nThreads:");
    if (at == std::string::npos) return -1;
    return std::atoi(status.c_str() + at + 9);
}

}  // namespace ombrel::testing
