#include "bench/bench_support.h"

#include <exception>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/client_process.h"

extern char** environ;

namespace ombrel::bench {

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

bool wait_status_ok(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::size_t count_lines(const testing::ClientProcess& app, const std::string& text) {
    const auto lines = app.stderr_lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

bool wait_for_count(testing::ClientProcess& app, const std::string& text, std::size_t times) {
    return app
        .wait_for_stderr_line([&](const std::string& line) { return line == text && count_lines(app, text) >= times; })
        .has_value();
}

double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double since_ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool run_program(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    auto argv = pointers(copy);
    pid_t pid;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    return wait_status_ok(pid);
}

long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
    return usage.ru_maxrss / 1024;  // bytes there
#else
    return usage.ru_maxrss;
#endif
}

std::optional<long> proc_status_kib(pid_t pid, const std::string& field, const std::string& file) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    const std::string key = field + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream fields(line.substr(key.size()));
        long value = 0;
        if (fields >> value) return value;
    }
    return std::nullopt;
}

MemoryFigures memory_of(pid_t pid) {
    MemoryFigures figures;
    const auto rollup = [pid](const char* field) { return proc_status_kib(pid, field, "smaps_rollup"); };
    const auto clean = rollup("Private_Clean");
    const auto dirty = rollup("Private_Dirty");
    if (clean && dirty) figures.uss_kib = *clean + *dirty;
    figures.pss_kib = rollup("Pss").value_or(-1);
    figures.rss_kib = rollup("Rss").value_or(-1);
    return figures;
}

std::string memory_text(const MemoryFigures& figures) {
    const auto mib = [](long kib) { return fixed(static_cast<double>(kib) / 1024.0) + " MiB"; };
    return "USS " + mib(figures.uss_kib) + ", PSS " + mib(figures.pss_kib) + ", RSS " + mib(figures.rss_kib);
}

std::optional<long> voluntary_switches(pid_t pid) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) != 0) continue;
            total += std::stol(line.substr(line.find(':') + 1));
            any = true;
        }
    }
    if (error || !any) return std::nullopt;
    return total;
}

std::optional<std::uintmax_t> stripped_size(const std::filesystem::path& executable,
                                            const std::filesystem::path& scratch) {
    const auto copy = scratch / (executable.filename().string() + ".stripped");
    std::error_code error;
    std::filesystem::copy_file(executable, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error || !run_program({"strip", copy.string()})) return std::nullopt;
    const auto size = std::filesystem::file_size(copy, error);
    if (error) return std::nullopt;
    return size;
}

namespace {

// A pipe whose ends are closed on exec (macOS has no pipe2): the child gets only the ends dup2 gives it.
void open_cloexec_pipe(int fds[2]) {
    if (::pipe(fds) != 0) throw std::runtime_error(std::strerror(errno));
    for (int i = 0; i < 2; ++i) ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
}

}  // namespace

PipedChild::PipedChild(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int in[2], out[2];
    open_cloexec_pipe(in);
    open_cloexec_pipe(out);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = argv, envs = env;
    auto arg_ptrs = pointers(args);
    auto env_ptrs = pointers(envs);
    const int rc = ::posix_spawn(&pid_, arg_ptrs[0], &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_fd_ = in[1];
    out_fd_ = out[0];
    if (rc != 0) {
        ::close(in_fd_);
        ::close(out_fd_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
}

PipedChild::~PipedChild() {
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(in_fd_);
    ::close(out_fd_);
}

bool PipedChild::read_until_line(const std::function<bool(const std::string&)>& match) {
    char buffer[4096];
    for (;;) {
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (match(line)) return true;
        }
        const ssize_t got = ::read(out_fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool PipedChild::send_line(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(in_fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool PipedChild::wait_success() {
    reaped_ = true;
    return wait_status_ok(pid_);
}

void print_figure(const std::string& name, const std::string& value, const std::string& reference,
                  const std::string& target, bool met) {
    std::printf("%-28s %-14s reference: %-34s target: %-12s %s\n", name.c_str(), value.c_str(), reference.c_str(),
                target.c_str(), met ? "met" : "NOT met");
    std::fflush(stdout);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

int run_reporting_failures(int argc, char** argv, int (*bench)(int, char**)) {
    try {
        return bench(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}

}  // namespace ombrel::bench
