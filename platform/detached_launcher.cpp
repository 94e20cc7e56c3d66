#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/host_system.h"
#include "platform/spawn_setup.h"
#include "platform/this_process.h"

namespace ombrel::platform {

using namespace spawn_detail;

namespace {

// Launchers still running, each with a thread waiting for its end.
std::atomic<int> g_watched_launchers{0};

// What start_detached shares with the thread that waits for the launcher.
struct LauncherWait {
    std::mutex mutex;
    std::condition_variable ended_cv;
    bool ended = false;
    bool given_up = false;  // the starter stopped waiting: the end goes to on_late_end
    ProcessOutcome outcome;
    LateEnd on_late_end;
};

void wait_for_launcher(const std::shared_ptr<LauncherWait>& wait, pid_t pid) {
    int status = 0;
    ProcessOutcome outcome;
    // Fails only when the end was taken elsewhere (SIGCHLD ignored): nothing is known of it then.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    fill_outcome(outcome, status);
    g_watched_launchers.fetch_sub(1);
    LateEnd late;
    {
        const std::lock_guard lock(wait->mutex);
        wait->ended = true;
        wait->outcome = outcome;
        if (wait->given_up) late = std::move(wait->on_late_end);
    }
    wait->ended_cv.notify_all();
    if (late) late(outcome);
}

}  // namespace

Result<std::optional<ProcessOutcome>> start_detached(const std::string& program, const std::vector<std::string>& args,
                                                     std::chrono::milliseconds verdict_time, LateEnd on_late_end) {
    if (g_watched_launchers.fetch_add(1) >= static_cast<int>(kMaxWatchedLaunchers)) {
        g_watched_launchers.fetch_sub(1);
        return platform::os_error(EAGAIN);
    }
    SpawnSetup setup;
    int rc = setup.ok() ? 0 : ENOMEM;
    if (rc == 0) rc = set_child_attributes(setup.attr());
    if (rc == 0) rc = ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = ::posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = close_other_descriptors(setup.actions());
    pid_t pid = 0;
    if (rc == 0) rc = spawn(pid, program, args, setup);
    if (rc != 0) {
        g_watched_launchers.fetch_sub(1);
        return platform::os_error(rc);
    }

    auto wait = std::make_shared<LauncherWait>();
    wait->on_late_end = std::move(on_late_end);
    try {
        start_thread([wait, pid] { wait_for_launcher(wait, pid); }).detach();
    } catch (const std::system_error& error) {
        // Nobody could reap it later: end it now rather than leave it unwatched.
        ::kill(-pid, SIGKILL);
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        g_watched_launchers.fetch_sub(1);
        return platform::os_error(error.code().value());
    }

    std::unique_lock lock(wait->mutex);
    if (wait->ended_cv.wait_for(lock, verdict_time, [&] { return wait->ended; }))
        return std::optional<ProcessOutcome>(wait->outcome);
    wait->given_up = true;
    return std::optional<ProcessOutcome>();
}

}  // namespace ombrel::platform
