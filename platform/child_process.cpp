#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/format.h"
#include "platform/host_system.h"
#include "platform/spawn_setup.h"
#include "platform/unique_fd.h"

namespace ombrel::platform {
namespace {

using namespace spawn_detail;

using Clock = std::chrono::steady_clock;

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

// Both ends close on exec, so a child spawned by another thread meanwhile
// does not inherit them and keep our reader from seeing end of file.
int open_pipe(Pipe& pipe) {
    int fds[2];
#ifdef __APPLE__
    // No pipe2 here; the spawn itself closes every fd not named in the file
    // actions (POSIX_SPAWN_CLOEXEC_DEFAULT), which covers the short window.
    if (::pipe(fds) != 0) return errno;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
#endif
    pipe.read_end.adopt(fds[0]);
    pipe.write_end.adopt(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return 0;
}

int route_stream(posix_spawn_file_actions_t* actions, int target_fd, ChildStream mode, Pipe& pipe) {
    if (mode == ChildStream::null_device)
        return ::posix_spawn_file_actions_addopen(actions, target_fd, "/dev/null", O_WRONLY, 0);
    if (int rc = open_pipe(pipe)) return rc;
    return ::posix_spawn_file_actions_adddup2(actions, pipe.write_end.get(), target_fd);
}

struct Capture {
    UniqueFd* fd;
    std::string* sink;
};

enum class ReadState { open, closed };

// Reads what is available now; the fd is non-blocking. Only the last
// kCapturedBytesKept bytes stay: the rest is read (so the child never stalls on
// a full pipe) and dropped.
ReadState drain(Capture& capture) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(capture.fd->get(), buffer, sizeof buffer);
        if (n > 0) {
            std::string& sink = *capture.sink;
            sink.append(buffer, static_cast<size_t>(n));
            if (sink.size() > kCapturedBytesKept) sink.erase(0, sink.size() - kCapturedBytesKept);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadState::open;
        capture.fd->reset();  // end of file, or a read error we cannot recover from
        return ReadState::closed;
    }
}

class Child {
public:
    Child(pid_t pid, std::size_t slot, std::optional<Clock::time_point> deadline)
        : pid_(pid), slot_(slot), deadline_(deadline) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Never leave a zombie or a runaway child behind on an error path.
    ~Child() {
        if (!reaped_) {
            kill_group();
            int status;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            mark_reaped();
        }
    }

    bool reaped() const { return reaped_; }

    bool has_deadline() const { return deadline_.has_value(); }
    bool past_deadline() const { return deadline_ && Clock::now() >= *deadline_; }

    // Milliseconds to wait in poll before looking at the child or the clock again.
    int poll_timeout(int longest_ms) const {
        if (!deadline_) return longest_ms;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
        if (left.count() <= 0) return 0;
        return static_cast<int>(std::min<long long>(left.count(), longest_ms));
    }

    // 0 when still running or reaped now; an errno value when waiting failed.
    int try_reap(ProcessOutcome& outcome) {
        int status = 0;
        for (;;) {
            const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
            if (rc == pid_) {
                mark_reaped();
                fill_outcome(outcome, status);
                return 0;
            }
            if (rc == 0) return 0;
            if (errno == EINTR) continue;
            const int error = errno;
            mark_reaped();  // nothing left to reap
            return error;
        }
    }

    int reap_blocking(ProcessOutcome& outcome) {
        int status = 0;
        for (;;) {
            if (::waitpid(pid_, &status, 0) == pid_) {
                mark_reaped();
                fill_outcome(outcome, status);
                return 0;
            }
            if (errno == EINTR) continue;
            const int error = errno;
            mark_reaped();
            return error;
        }
    }

    // A child that ended on its own just now keeps its real outcome.
    int kill_and_reap(ProcessOutcome& outcome) {
        if (int error = try_reap(outcome)) return error;
        if (reaped_) return 0;
        kill_group();
        ProcessOutcome ignored;
        const int error = reap_blocking(ignored);
        outcome.end = ProcessOutcome::End::timed_out;
        outcome.code = 0;
        return error;
    }

private:
    // The child leads its own group: whatever it started in the group goes with it.
    void kill_group() const { ::kill(-pid_, SIGKILL); }

    // The pid may be reused from here on, so the group is no longer ended on the way out.
    void mark_reaped() {
        reaped_ = true;
        forget_child(slot_);
    }

    pid_t pid_;
    std::size_t slot_;
    std::optional<Clock::time_point> deadline_;
    bool reaped_ = false;
};

constexpr int kPollSliceMs = 100;

// Reads the captured streams until both are closed or the child is gone.
// A child that exits while a grandchild still holds a pipe does not keep us
// waiting: once the child is reaped, what is buffered is taken and reading stops.
int collect(Child& child, std::vector<Capture>& captures, ProcessOutcome& outcome) {
    while (!captures.empty()) {
        if (child.past_deadline()) return child.kill_and_reap(outcome);

        std::vector<pollfd> fds;
        fds.reserve(captures.size());
        for (const auto& capture : captures) fds.push_back({capture.fd->get(), POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), child.poll_timeout(kPollSliceMs));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (ready == 0) {
            if (int error = child.try_reap(outcome)) return error;
            if (child.reaped()) {
                for (auto& capture : captures) drain(capture);
                return 0;
            }
            continue;
        }
        for (size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) continue;
            if (drain(captures[i]) == ReadState::closed) captures.erase(captures.begin() + static_cast<long>(i));
        }
    }
    return 0;
}

int await_end(Child& child, ProcessOutcome& outcome) {
    if (child.reaped()) return 0;
    if (!child.has_deadline()) return child.reap_blocking(outcome);
    for (;;) {
        if (int error = child.try_reap(outcome)) return error;
        if (child.reaped()) return 0;
        if (child.past_deadline()) return child.kill_and_reap(outcome);
        timespec pause{0, static_cast<long>(child.poll_timeout(10)) * 1'000'000L};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

Result<ProcessOutcome> run_process(const ProcessOptions& options) {
    SpawnSetup setup;
    if (!setup.ok()) return platform::os_error(ENOMEM);

    Pipe out_pipe;
    Pipe err_pipe;
    if (int rc = set_child_attributes(setup.attr())) return platform::os_error(rc);
    if (int rc = ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0))
        return platform::os_error(rc);
    if (int rc = route_stream(setup.actions(), STDOUT_FILENO, options.stdout_to, out_pipe))
        return platform::os_error(rc);
    if (int rc = route_stream(setup.actions(), STDERR_FILENO, options.stderr_to, err_pipe))
        return platform::os_error(rc);
    if (int rc = close_other_descriptors(setup.actions())) return platform::os_error(rc);

    const auto started = Clock::now();
    pid_t pid = 0;
    std::size_t slot = 0;
    {
        ChildStart start;
        if (int refusal = start.refusal()) return platform::os_error(refusal);
        if (int rc = spawn(pid, options.program, options.args, setup)) return platform::os_error(rc);
        slot = start.track(pid);
    }

    // Our copies of the write ends must go, or we would never see end of file.
    out_pipe.write_end.reset();
    err_pipe.write_end.reset();

    std::optional<Clock::time_point> deadline;
    if (options.time_limit) deadline = started + *options.time_limit;
    Child child(pid, slot, deadline);

    ProcessOutcome outcome;
    std::vector<Capture> captures;
    if (out_pipe.read_end.valid()) captures.push_back({&out_pipe.read_end, &outcome.stdout_bytes});
    if (err_pipe.read_end.valid()) captures.push_back({&err_pipe.read_end, &outcome.stderr_bytes});

    if (int error = collect(child, captures, outcome)) return platform::os_error(error);
    if (int error = await_end(child, outcome)) return platform::os_error(error);
    return outcome;
}

namespace {

const char* signal_name(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        case SIGQUIT: return "SIGQUIT";
        case SIGILL: return "SIGILL";
        case SIGTRAP: return "SIGTRAP";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGKILL: return "SIGKILL";
        case SIGUSR1: return "SIGUSR1";
        case SIGSEGV: return "SIGSEGV";
        case SIGUSR2: return "SIGUSR2";
        case SIGPIPE: return "SIGPIPE";
        case SIGALRM: return "SIGALRM";
        case SIGTERM: return "SIGTERM";
        case SIGCHLD: return "SIGCHLD";
        case SIGCONT: return "SIGCONT";
        case SIGSTOP: return "SIGSTOP";
        case SIGTSTP: return "SIGTSTP";
        case SIGTTIN: return "SIGTTIN";
        case SIGTTOU: return "SIGTTOU";
        case SIGURG: return "SIGURG";
        case SIGXCPU: return "SIGXCPU";
        case SIGXFSZ: return "SIGXFSZ";
        case SIGVTALRM: return "SIGVTALRM";
        case SIGPROF: return "SIGPROF";
        case SIGWINCH: return "SIGWINCH";
        case SIGIO: return "SIGIO";
        case SIGSYS: return "SIGSYS";
        default: return nullptr;
    }
}

}  // namespace

std::string describe_outcome(const ProcessOutcome& outcome) {
    switch (outcome.end) {
        case ProcessOutcome::End::exited: return format_message("exit status: {}", outcome.code);
        case ProcessOutcome::End::signaled: {
            std::string text = format_message("signal: {}", outcome.code);
            if (const char* name = signal_name(outcome.code)) text += format_message(" ({})", name);
            if (outcome.core_dumped) text += " (core dumped)";
            return text;
        }
        case ProcessOutcome::End::timed_out: return "timed out";
    }
    return {};
}

}  // namespace ombrel::platform
