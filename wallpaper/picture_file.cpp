#include "wallpaper/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include "platform/error_text.h"

namespace ombrel {

namespace {

std::string directory_prefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens the entry under the name for writing without creating or truncating it,
// so the checks an in-place write would meet (directory, permission, name
// length, read-only file system) fail the same way. Nothing when it is missing.
Result<std::optional<struct stat>> probe_target(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<struct stat>();
        return platform::os_error(errno);
    }
    struct stat info {};
    const int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0) return platform::os_error(error);
    return std::optional<struct stat>(info);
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
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

// The temporary file: removed again unless it was renamed into place. Its name
// does not grow with the picture's, so any name the file system takes for the
// picture also leaves room for it.
class PartialPicture {
public:
    explicit PartialPicture(const std::string& target) {
        static std::atomic<unsigned long> counter{0};
        const std::string stem =
            directory_prefix(target) + std::string(kPartialPicturePrefix) + std::to_string(::getpid()) + "-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = stem + std::to_string(counter.fetch_add(1));
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            error_ = errno;
            // Left by an earlier process that had the same id: take the next number.
            if (error_ != EEXIST) break;
        }
        path_.clear();
    }
    PartialPicture(const PartialPicture&) = delete;
    PartialPicture& operator=(const PartialPicture&) = delete;
    ~PartialPicture() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    bool created() const { return fd_ >= 0; }
    int creation_error() const { return error_; }
    int fd() const { return fd_; }

    // Closes the file; false (errno set) when the close reports a failed write.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

    // Moves the finished file to its name; false (errno set) on failure.
    bool rename_to(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

Status store_picture(const std::string& path, std::string_view bytes) {
    auto existing = probe_target(path);
    if (!existing) return make_error(existing.error());

    PartialPicture partial(path);
    if (!partial.created()) return platform::os_error(partial.creation_error());
    if (const auto& old = existing.value(); old && S_ISREG(old->st_mode)) {
        if (::fchmod(partial.fd(), old->st_mode & 07777) != 0) return platform::os_error(errno);
    }
    if (!write_all(partial.fd(), bytes) || !sync_file(partial.fd())) return platform::os_error(errno);
    if (!partial.close()) return platform::os_error(errno);
    if (!partial.rename_to(path)) return platform::os_error(errno);
    return {};
}

}  // namespace ombrel
