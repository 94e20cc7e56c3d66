#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ombrel::platform {

namespace {

AppError errno_error() { return make_error(std::strerror(errno)); }

// Keeps errno of the failure that matters when the descriptor is closed after it.
void close_quietly(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Result<std::string> read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno_error();
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            close_quietly(fd);
            return errno_error();
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

Status write_whole_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_error();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            close_quietly(fd);
            return errno_error();
        }
        done += static_cast<std::size_t>(wrote);
    }
    // Some file systems only report a failed write when the file is closed.
    if (::close(fd) != 0 && errno != EINTR) return errno_error();
    return {};
}

Status create_directories(const std::string& path) {
    if (path.empty()) return make_error(std::strerror(ENOENT));
    // Create each ancestor in turn; one that exists is passed over, and a
    // non-directory in the way makes the next mkdir fail with ENOTDIR.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (path[slash - 1] == '/') continue;
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST && !is_directory(prefix))
            return errno_error();
    }
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    if (errno == EEXIST && is_directory(path)) return {};
    return errno_error();
}

}  // namespace ombrel::platform
