#pragma once

// Pieces shared by the benchmark programs: timing, medians, child programs and
// what /proc tells about a running process.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::testing {
class ClientProcess;
}

namespace ombrel::bench {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> samples);
double since_ms(Clock::time_point start);

// Runs a program found on PATH with stdout and stderr kept; true when it exits with 0.
bool run_program(const std::vector<std::string>& args);

// Peak resident memory of this process, KiB.
long peak_rss_kib();

// A "Name:  N kB" field of /proc/<pid>/status (or of another file of /proc/<pid>), in KiB.
std::optional<long> proc_status_kib(pid_t pid, const std::string& field, const std::string& file = "status");

// What a process holds in memory, KiB, from /proc/<pid>/smaps_rollup:
// - uss: private memory, the pages only this process maps (Private_Clean +
//   Private_Dirty): what ending it would give back;
// - pss: its proportional share, each page divided among the processes that map it;
// - rss: every page it maps, shared library pages other programs hold as well.
// -1 for a figure the system does not give.
struct MemoryFigures {
    long uss_kib = -1;
    long pss_kib = -1;
    long rss_kib = -1;
};
MemoryFigures memory_of(pid_t pid);

// "USS 2.10 MiB, PSS 3.05 MiB, RSS 9.80 MiB".
std::string memory_text(const MemoryFigures& figures);

// Voluntary context switches of every thread of the process: each one is a
// thread that went to sleep and was woken again.
std::optional<long> voluntary_switches(pid_t pid);

// Size of a stripped copy of `executable`, made in `scratch`.
std::optional<std::uintmax_t> stripped_size(const std::filesystem::path& executable,
                                            const std::filesystem::path& scratch);

// A child with its standard input and output on pipes and its standard error on
// the null device. The destructor kills and reaps a child that still runs.
class PipedChild {
public:
    PipedChild(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    pid_t pid() const { return pid_; }
    // Reads standard output until a whole line satisfies `match`; false at end of output.
    bool read_until_line(const std::function<bool(const std::string&)>& match);
    bool send_line(const std::string& line);
    // Waits for the exit; true when the child exited with status 0.
    bool wait_success();

private:
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    std::string pending_;
    bool reaped_ = false;
};

// How many whole lines of the client's standard error are `text`.
std::size_t count_lines(const testing::ClientProcess& app, const std::string& text);

// Waits until `text` has been logged `times` times in all.
bool wait_for_count(testing::ClientProcess& app, const std::string& text, std::size_t times);

// Prints "name: value unit (reference: ...; target ...): met|NOT met".
void print_figure(const std::string& name, const std::string& value, const std::string& reference,
                  const std::string& target, bool met);

std::string fixed(double value, int decimals = 2);

// Runs a benchmark's body; a test service or child that cannot start ends it with status 1.
int run_reporting_failures(int argc, char** argv, int (*bench)(int, char**));

}  // namespace ombrel::bench
