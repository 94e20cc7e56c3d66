#include "platform/spawn_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

// glibc 2.34 brought a spawn action that closes every descriptor from a given
// one up; Apple has POSIX_SPAWN_CLOEXEC_DEFAULT instead. Elsewhere the parent
// marks its descriptors close-on-exec before each spawn (a fallback: one that
// another thread opens meanwhile may still slip through).
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#define OMBREL_SPAWN_CLOSEFROM 1
#elif !defined(__APPLE__)
#define OMBREL_MARK_DESCRIPTORS_CLOEXEC 1
#include <dirent.h>
#include <sys/resource.h>

#include <cstdlib>
#endif

extern char** environ;

namespace ombrel::platform::spawn_detail {

// The app ignores SIGPIPE and may block signals; a child must not inherit that.
// Each child leads a process group of its own: ending the group ends whatever
// the child started too, and a Ctrl-C meant for the program does not reach it
// before the program has decided what to do.
int set_child_attributes(posix_spawnattr_t* attr) {
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
#ifdef __APPLE__
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
    if (int rc = ::posix_spawnattr_setsigmask(attr, &empty)) return rc;
    if (int rc = ::posix_spawnattr_setsigdefault(attr, &defaults)) return rc;
    if (int rc = ::posix_spawnattr_setpgroup(attr, 0)) return rc;
    return ::posix_spawnattr_setflags(attr, flags);
}

// The child keeps only its standard descriptors: whatever the program holds
// without close-on-exec (libcurl's sockets, for one) must not live on in a
// child, or a browser opened meanwhile would keep a download's connection.
// Runs after the standard streams are routed, so the capture pipes are already
// in place as 1 and 2.
int close_other_descriptors(posix_spawn_file_actions_t* actions) {
#if defined(OMBREL_SPAWN_CLOSEFROM)
    return ::posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
#elif defined(OMBREL_MARK_DESCRIPTORS_CLOEXEC)
    (void)actions;
    const auto mark = [](int fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    };
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) dir = ::opendir("/dev/fd");
    if (dir != nullptr) {
        const int listing = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0' || fd <= STDERR_FILENO || fd == listing) continue;
            mark(static_cast<int>(fd));
        }
        ::closedir(dir);
        return 0;
    }
    rlimit limit{};
    const rlim_t highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                               ? std::min<rlim_t>(limit.rlim_cur, 65536)
                               : 65536;
    for (rlim_t fd = STDERR_FILENO + 1; fd < highest; ++fd) mark(static_cast<int>(fd));
    return 0;
#else
    (void)actions;  // POSIX_SPAWN_CLOEXEC_DEFAULT, set with the signal attributes
    return 0;
#endif
}

int spawn(pid_t& pid, const std::string& program, const std::vector<std::string>& args, SpawnSetup& setup) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return program.find('/') == std::string::npos
               ? ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ)
               : ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
}

void fill_outcome(ProcessOutcome& outcome, int status) {
    if (WIFEXITED(status)) {
        outcome.end = ProcessOutcome::End::exited;
        outcome.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.end = ProcessOutcome::End::signaled;
        outcome.code = WTERMSIG(status);
#ifdef WCOREDUMP
        outcome.core_dumped = WCOREDUMP(status);
#endif
    }
}

}  // namespace ombrel::platform::spawn_detail
