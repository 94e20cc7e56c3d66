#include "tests/support/client_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ombrel::testing {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe make_pipe() {
    int fds[2];
    // pipe, then FD_CLOEXEC: macOS has no pipe2.
    if (::pipe(fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return {fds[0], fds[1]};
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Connects the child's `target` descriptor as `mode` asks. `child_end_is_read`
// tells which end of a pipe the child uses. Returns the parent's end (or -1).
int plan_stream(posix_spawn_file_actions_t& actions, int target, StreamMode mode, bool child_end_is_read,
                std::vector<int>& close_after_spawn) {
    if (mode == StreamMode::closed) {
        posix_spawn_file_actions_addclose(&actions, target);
        return -1;
    }
    Pipe pipe = make_pipe();
    const int child_end = child_end_is_read ? pipe.read : pipe.write;
    int parent_end = child_end_is_read ? pipe.write : pipe.read;
    posix_spawn_file_actions_adddup2(&actions, child_end, target);
    close_after_spawn.push_back(child_end);
    if (mode == StreamMode::broken_pipe) close_fd(parent_end);  // nobody will ever read or write it
    return parent_end;
}

PrintedItem parse_item(const std::string& line) {
    PrintedItem item;
    const auto first_tab = line.find('\t');
    item.id = line.substr(0, first_tab);
    if (first_tab == std::string::npos) return item;
    auto rest = line.substr(first_tab + 1);
    const std::string disabled = "\tdisabled";
    if (rest.size() >= disabled.size() && rest.compare(rest.size() - disabled.size(), disabled.size(), disabled) == 0) {
        rest.erase(rest.size() - disabled.size());
        item.enabled = false;
    }
    item.label = rest;
    return item;
}

// The lines of `bytes` that end in a line feed, without it; an unfinished last line is left out.
std::vector<std::string> complete_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto newline = bytes.find('\n'); newline != std::string::npos; newline = bytes.find('\n', start)) {
        lines.push_back(bytes.substr(start, newline - start));
        start = newline + 1;
    }
    return lines;
}

}  // namespace

ClientProcess::ClientProcess(ClientOptions options) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> child_ends;
    stdin_fd_ = plan_stream(actions, STDIN_FILENO, options.stdin_mode, true, child_ends);
    stdout_fd_ = plan_stream(actions, STDOUT_FILENO, options.stdout_mode, false, child_ends);
    stderr_fd_ = plan_stream(actions, STDERR_FILENO, options.stderr_mode, false, child_ends);

    // The child starts with default signal actions and nothing blocked, whatever the test runner has set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, sig);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> env_strings;
    if (options.home) env_strings.push_back("HOME=" + *options.home);
    env_strings.push_back("PATH=" + options.path);
    // A sanitized build's client reports where the test run asked, like the tests themselves.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env_strings.push_back(std::string(name) + "=" + value);
    for (const auto& [name, value] : options.extra_env) env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = options.executable;
    std::vector<std::string> args = options.args;
    std::vector<char*> argv = {program.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    for (int fd : child_ends) close_fd(fd);
    if (rc != 0) {
        close_fd(stdin_fd_);
        close_fd(stdout_fd_);
        close_fd(stderr_fd_);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    reader_ = std::thread([this] { collect_output(); });
}

ClientProcess::~ClientProcess() {
    if (!exit_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close_fd(stdin_fd_);
    if (reader_.joinable()) reader_.join();  // ends when the pipes reach end of file
    close_fd(stdout_fd_);
    close_fd(stderr_fd_);
}

bool ClientProcess::send_line(const std::string& line) {
    if (stdin_fd_ < 0) return false;
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(stdin_fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ClientProcess::close_stdin() { close_fd(stdin_fd_); }

void ClientProcess::send_signal(int signal) {
    if (!exit_) ::kill(pid_, signal);
}

void ClientProcess::collect_output() {
    std::vector<pollfd> fds;
    if (stdout_fd_ >= 0) fds.push_back({stdout_fd_, POLLIN, 0});
    if (stderr_fd_ >= 0) fds.push_back({stderr_fd_, POLLIN, 0});
    char buffer[4096];
    while (!fds.empty()) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size();) {
            if (fds[i].revents == 0) {
                ++i;
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (fds[i].fd == stdout_fd_) {
                    stdout_bytes_.append(buffer, static_cast<std::size_t>(n));
                    parse_stdout_locked();
                } else {
                    stderr_bytes_.append(buffer, static_cast<std::size_t>(n));
                }
            }
            changed_.notify_all();
            fds[i].revents = 0;
            ++i;
        }
    }
    changed_.notify_all();
}

void ClientProcess::parse_stdout_locked() {
    for (;;) {
        const auto newline = stdout_bytes_.find('\n', stdout_parsed_);
        if (newline == std::string::npos) return;
        const std::string line = stdout_bytes_.substr(stdout_parsed_, newline - stdout_parsed_);
        stdout_parsed_ = newline + 1;
        if (line == "menu") {
            open_menu_.emplace();
        } else if (line == "end" && open_menu_) {
            menus_.push_back(std::move(*open_menu_));
            open_menu_.reset();
        } else if (open_menu_) {
            open_menu_->push_back(parse_item(line));
        } else if (line.rfind("notice\t", 0) == 0) {
            notice_lines_.push_back(line);
        }
    }
}

std::vector<std::string> ClientProcess::notice_lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notice_lines_;
}

std::vector<PrintedMenu> ClientProcess::menus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return menus_;
}

std::optional<PrintedMenu> ClientProcess::wait_for_menu(std::size_t n, Clock::duration timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return menus_.size() >= n; })) return std::nullopt;
    return menus_[n - 1];
}

std::vector<std::string> ClientProcess::stderr_lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return complete_lines(stderr_bytes_);
}

std::string ClientProcess::stderr_text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stderr_bytes_;
}

std::optional<std::string> ClientProcess::wait_for_stderr_line(const std::function<bool(const std::string&)>& match,
                                                               Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The lines tested and the size waited on come from one snapshot: bytes that arrive
        // in between still count as a change, so a line written meanwhile is never missed.
        std::string seen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen = stderr_bytes_;
        }
        for (auto& line : complete_lines(seen))
            if (match(line)) return std::move(line);
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_until(lock, deadline, [&] { return stderr_bytes_.size() != seen.size(); }))
            return std::nullopt;
    }
}

std::optional<std::string> ClientProcess::wait_for_stderr_prefix(const std::string& prefix, Clock::duration timeout) {
    return wait_for_stderr_line([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
}

std::optional<ClientExit> ClientProcess::wait_for_exit(Clock::duration timeout) {
    if (exit_) return exit_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            ClientExit result;
            result.exited = WIFEXITED(status);
            if (result.exited) result.code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            exit_ = result;
            // The client is gone: everything it wrote can now be read to the end.
            if (reader_.joinable()) reader_.join();
            return exit_;
        }
        if (got < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ClientProcess::still_running_after(Clock::duration period) { return !wait_for_exit(period).has_value(); }

std::string describe(const ClientExit& exit) {
    if (exit.exited) return "exit status " + std::to_string(exit.code);
    return "killed by signal " + std::to_string(exit.signal);
}

}  // namespace ombrel::testing
