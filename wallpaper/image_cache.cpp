#include "wallpaper/image_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "app/format.h"
#include "platform/http_client.h"
#include "state/data_directory.h"
#include "state/utf8.h"

namespace ombrel {

namespace {

AppError errno_error(int error) { return make_error(std::strerror(error)); }

// Writes all bytes to a newly opened file. On a failed write the partial file
// is removed, but only when it is a regular file: a device or FIFO under the
// name is left alone.
Status write_picture(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_error(errno);

    int failure = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && errno != EINTR && failure == 0) failure = errno;
    if (failure == 0) return {};
    if (regular) ::unlink(path.c_str());
    return errno_error(failure);
}

}  // namespace

Status check_file_name(const std::string& file_name) {
    const bool plain = !file_name.empty() && file_name != "." && file_name != ".." &&
                       file_name.find('/') == std::string::npos &&
                       file_name.find('\0') == std::string::npos;
    if (plain) return {};
    return make_error(format_message("refused wallpaper file name {}: it must be one plain path component",
                                     quote_bytes(file_name)));
}

Result<std::string> wallpaper_path(const std::string& file_name) {
    auto dir = get_app_dir();
    if (!dir) return make_error(dir.error());
    if (auto checked = check_file_name(file_name); !checked) return make_error(checked.error());
    return dir.value() + "/" + file_name;
}

Status download_image(const std::string& url, const std::string& path, const PipelineConfig& config) {
    HttpRequest request;
    request.url = url;
    request.max_body_bytes = kMaxPictureBytes;
    request.ca_file = config.ca_file;

    auto response = http_get(request);
    if (!response) return make_error(response.error());
    const long status = response.value().status;
    if (status < 200 || status > 299)
        return make_error(format_message("picture request failed with HTTP status {}", status));
    return write_picture(path, response.value().body);
}

}  // namespace ombrel
