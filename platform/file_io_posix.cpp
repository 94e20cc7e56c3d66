#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/host_system.h"
#include "platform/unique_fd.h"

namespace ombrel::platform {

namespace {

// Write-back of a file being replaced starts after every this many bytes.
constexpr unsigned long long kWriteBackStepBytes = 1024ULL * 1024;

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

// Everything up to and including the last "/", or nothing for a bare name.
std::string directory_prefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a write through `path` lands on. Links are followed the way open()
// with O_CREAT follows them, dangling ones included, so replacing the result
// changes what the in-place write would have changed and keeps the link.
Result<std::string> link_destination(std::string path) {
    constexpr int kMaxHops = 40;  // the kernel's own limit, ELOOP beyond it
    for (int hop = 0; hop < kMaxHops; ++hop) {
        struct stat info {};
        // Anything that is not a readable link is the destination; errors on
        // the way surface when the file itself is opened.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t length = 0;
        for (;;) {
            length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0) return os_error(errno);
            if (static_cast<std::size_t>(length) < target.size()) break;
            target.resize(target.size() * 2);  // the link changed while we looked
        }
        const std::string_view next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? std::string(next) : directory_prefix(path).append(next);
    }
    return os_error(ELOOP);
}

// The status of the file already at `path`, or nothing when there is none.
// Opening it for writing (without truncating) makes the same permission and
// file-type checks the in-place write would make.
Result<std::optional<struct stat>> existing_target(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<struct stat>();
        return os_error(errno);
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    close_quietly(fd);
    if (!known) return os_error(errno);
    return std::optional<struct stat>(info);
}

// Creates a new, uniquely named file next to `target` (0666 before the umask)
// and returns its descriptor, with its name in `path`; -1 with errno set when
// no name could be taken. The descriptor holds an exclusive flock() on the file
// until it is closed: a sweep of leftovers removes only files whose lock it can
// take, so a live writer's file is never taken for a killed one's, whatever
// process id the name carries.
int create_beside(const std::string& target, std::string_view prefix, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = next_temp_name(target, prefix, "/");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat info {};
            // A sweep that opened the new file first removes it: take the next name.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
            ::close(fd);
            continue;
        }
        // A name left by an earlier process with the same id: take the next one.
        if (errno != EEXIST) break;
    }
    path.clear();
    return -1;
}

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool sync_file(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Makes the rename itself durable. The new content is already in place, so a
// failure here changes nothing the caller could act on.
void sync_directory_of(const std::string& path) {
    const std::string prefix = directory_prefix(path);
    const int fd = ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Status remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return os_error(errno);
    return {};
}

Result<std::string> read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return os_error(errno);
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            close_quietly(fd);
            return os_error(errno);
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

Status write_whole_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return os_error(errno);
    if (!write_all(fd, bytes)) {
        close_quietly(fd);
        return os_error(errno);
    }
    // Some file systems only report a failed write when the file is closed.
    if (::close(fd) != 0 && errno != EINTR) return os_error(errno);
    return {};
}

Status FileReplacement::open(const std::string& path, std::string_view temp_prefix) {
    discard();
    auto target = link_destination(path);
    if (!target) return target.error_record();
    auto existing = existing_target(target.value());
    if (!existing) return existing.error_record();
    target_ = std::move(target).value();
    written_ = write_back_from_ = 0;

    // A device or pipe is written to, not replaced by a regular file.
    if (existing.value() && !S_ISREG(existing.value()->st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) return os_error(errno);
        return {};
    }

    fd_ = create_beside(target_, temp_prefix, temp_path_);
    if (fd_ < 0) return os_error(errno);
    if (const auto& old = existing.value()) {
        // Owner first: changing it may clear set-id bits that the mode then restores.
        if (::fchown(fd_, old->st_uid, old->st_gid) != 0) {
            // Only a privileged process may give a file away; the content matters more.
        }
        if (::fchmod(fd_, old->st_mode & 07777) != 0) {
            const int failure = errno;
            discard();
            return os_error(failure);
        }
    }
    return {};
}

Status FileReplacement::append(std::string_view bytes) {
    if (fd_ < 0) return os_error(EBADF);
    if (!write_all(fd_, bytes)) return os_error(errno);
    written_ += bytes.size();
    if (!temp_path_.empty() && written_ - write_back_from_ >= kWriteBackStepBytes) start_write_back();
    return {};
}

Status FileReplacement::commit() {
    if (fd_ < 0) return os_error(EBADF);
    if (!temp_path_.empty() && !sync_file(fd_)) return os_error(errno);
    // Some file systems only report a failed write when the file is closed.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return os_error(errno);
    if (temp_path_.empty()) return {};
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return os_error(errno);
    temp_path_.clear();
    sync_directory_of(target_);
    return {};
}

// Hands what was written since the last call to the disk without waiting for
// it, so the sync in commit() finds most of the file already written.
void FileReplacement::start_write_back() {
#if defined(__linux__)
    ::sync_file_range(fd_, static_cast<off_t>(write_back_from_), static_cast<off_t>(written_ - write_back_from_),
                      SYNC_FILE_RANGE_WRITE);
#endif
    write_back_from_ = written_;
}

void FileReplacement::discard() {
    const int saved = errno;
    if (fd_ >= 0) ::close(fd_);
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    fd_ = -1;
    temp_path_.clear();
    errno = saved;
}

bool remove_unless_locked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

Status create_directories(const std::string& path) {
    if (path.empty()) return os_error(ENOENT);
    // Create each ancestor in turn; one that exists is passed over, and a
    // non-directory in the way makes the next mkdir fail with ENOTDIR.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (path[slash - 1] == '/') continue;
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST && !is_directory(prefix)) return os_error(errno);
    }
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    if (errno == EEXIST && is_directory(path)) return {};
    return os_error(errno);
}

Result<std::string> read_small_file(const std::string& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO with no writer, or a device that waits, returns at once.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return os_error(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_error(errno);
    if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return make_error(std::string(kNotARegularFile));
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > max_bytes) return os_error(EFBIG);

    // The file may grow while it is read: one byte past the limit is enough to tell.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == content.size()) {
            if (got > max_bytes) return os_error(EFBIG);
            content.resize(std::min(content.size() * 2, max_bytes + 1));
        }
        const ssize_t n = ::read(file.get(), content.data() + got, content.size() - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        got += static_cast<std::size_t>(n);
    }
    content.resize(got);
    return content;
}

Status read_file_pieces(const std::string& path, const std::function<bool(std::string_view)>& take) {
    // O_NONBLOCK: opening a FIFO with no writer, or a device that waits, returns at once.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return os_error(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_error(errno);
    if (!S_ISREG(info.st_mode)) return make_error(std::string(kNotARegularFile));
    std::vector<char> buffer(kFilePieceBytes);
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return {};
    }
}

Result<ProcessLock> lock_file_for_this_process(const std::string& path) {
    // Read-only: a lock file left by another user's umask, or in a folder that has since become
    // read-only, still locks; flock() does not need write access. O_NOFOLLOW: a symbolic link under
    // the name is refused, never followed to create or lock a file elsewhere. O_NONBLOCK: a FIFO there
    // opens at once rather than waiting for a writer, and is refused below with anything else that
    // is not a regular file.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // What a link (ELOOP), a socket (ENXIO) or a folder (EISDIR) under the name fails with says too little.
        struct stat info {};
        if ((error == ELOOP || error == ENXIO || error == EISDIR) && ::lstat(path.c_str(), &info) == 0 &&
            !S_ISREG(info.st_mode))
            return make_error(std::string(kNotARegularFile));
        return os_error(error);
    }
    UniqueFd file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_error(errno);
    if (!S_ISREG(info.st_mode)) return make_error(std::string(kNotARegularFile));

    int rc = 0;
    do {
        rc = ::flock(file.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        static_cast<void>(file.release());  // kept open on purpose: the open descriptor is the lock
        return ProcessLock::held;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) return ProcessLock::taken;
    return os_error(error);
}

}  // namespace ombrel::platform
