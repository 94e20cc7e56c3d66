#include "platform/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_text.h"

namespace ombrel::platform {

Result<ProcessLock> lock_file_for_this_process(const std::string& path) {
    // Read-only: a lock file left by another user's umask, or in a folder that has since become
    // read-only, still locks; flock() does not need write access.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return os_error(errno);

    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return ProcessLock::held;  // the descriptor is kept open on purpose: it is the lock
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return ProcessLock::taken;
    return os_error(error);
}

}  // namespace ombrel::platform
