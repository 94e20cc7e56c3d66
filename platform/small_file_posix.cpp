#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/error_text.h"
#include "platform/unique_fd.h"

namespace ombrel::platform {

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

}  // namespace ombrel::platform
