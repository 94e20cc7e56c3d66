#include "platform/this_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on glibc systems
#include <iterator>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "platform/host_system.h"
#include "platform/spawn_setup.h"

namespace ombrel::platform {

ProcessId current_process_id() { return ::getpid(); }

namespace {
Result<std::string> resolve(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return os_error(errno);
    std::string out(resolved);
    std::free(resolved);
    return out;
}
}  // namespace

Result<std::string> executable_path() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (::_NSGetExecutablePath(buffer.data(), &size) != 0) return make_error("executable path too long");
    return resolve(buffer.data());
#else
    return resolve("/proc/self/exe");
#endif
}

void reopen_closed_std_streams() {
    // In order 0, 1, 2: open() returns the lowest free number, which is the closed one.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null_fd = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
}

void ignore_sigpipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

void release_free_memory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// The table of running children: run_process's ChildStart fills it, and
// end_child_processes reads it on the way out.
namespace {

constexpr pid_t kFree = 0;
constexpr pid_t kReserved = -1;  // a start in progress: no child yet

// Only lock-free atomics: end_child_processes reads them from a signal handler.
static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// The process group of each running child (its own pid), kFree or kReserved.
std::atomic<pid_t> g_groups[kMaxRunningChildren];
// Threads between reserving a slot and tracking (or giving up) their child.
std::atomic<int> g_starting{0};
std::atomic<bool> g_ending{false};

// How long end_child_processes waits for starts in flight, in steps of a millisecond.
constexpr int kStartWaitSteps = 1000;

}  // namespace

ChildStart::ChildStart() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved_mask_);
    // Counted before the check: end_child_processes sets g_ending first and
    // then waits for g_starting, so either this start sees the flag or the
    // ending waits for it to be tracked.
    g_starting.fetch_add(1);
    if (g_ending.load()) {
        refusal_ = ECANCELED;
        return;
    }
    for (std::size_t i = 0; i < kMaxRunningChildren; ++i) {
        pid_t expected = kFree;
        if (g_groups[i].compare_exchange_strong(expected, kReserved)) {
            slot_ = i;
            return;
        }
    }
    refusal_ = EAGAIN;
}

std::size_t ChildStart::track(pid_t group) {
    g_groups[slot_].store(group);
    tracked_ = true;
    return slot_;
}

ChildStart::~ChildStart() {
    if (!tracked_ && slot_ < kMaxRunningChildren) g_groups[slot_].store(kFree);
    g_starting.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
}

void forget_child(std::size_t slot) {
    if (slot < kMaxRunningChildren) g_groups[slot].store(kFree);
}

void end_child_processes() {
    const int saved_errno = errno;  // a signal handler must leave errno as it found it
    g_ending.store(true);
    for (int step = 0; step < kStartWaitSteps && g_starting.load() > 0; ++step) {
        timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    for (const auto& slot : g_groups) {
        const pid_t group = slot.load();
        if (group > 0) ::kill(-group, SIGKILL);
    }
    errno = saved_errno;
}

namespace {
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
}  // namespace

QuitSignalsHeldOff::QuitSignalsHeldOff() {
    sigset_t quit;
    sigset_t before;
    sigemptyset(&quit);
    for (const int signal : kQuitSignals) sigaddset(&quit, signal);
    if (::pthread_sigmask(SIG_BLOCK, &quit, &before) != 0) return;
    for (unsigned i = 0; i < std::size(kQuitSignals); ++i)
        if (sigismember(&before, kQuitSignals[i]) == 0) held_ |= 1U << i;
}

QuitSignalsHeldOff::~QuitSignalsHeldOff() {
    sigset_t held;
    sigemptyset(&held);
    for (unsigned i = 0; i < std::size(kQuitSignals); ++i)
        if ((held_ & (1U << i)) != 0) sigaddset(&held, kQuitSignals[i]);
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

}  // namespace ombrel::platform
