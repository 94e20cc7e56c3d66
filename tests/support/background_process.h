#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace ombrel::testing {

// A helper program (a bus daemon, a fake service) running beside a test with
// the test's environment. Its standard output is a pipe the test reads lines
// from; its standard error is the test's unless it is quiet. The destructor kills and reaps it.
class BackgroundProcess {
public:
    // argv[0] is an absolute path. Throws when the program cannot be started.
    // `quiet` sends its standard error to the null device.
    explicit BackgroundProcess(const std::vector<std::string>& argv, bool quiet = false);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // The next line of its standard output, without the line feed. Throws when
    // the program closes its output or `timeout` passes first.
    std::string read_line(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::string pending_;
};

}  // namespace ombrel::testing
