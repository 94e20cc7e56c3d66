#include "platform/host_system.h"

#include <pwd.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/format.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace ombrel::platform {

Result<std::string> user_home_directory() {
    // A relative HOME names no home: files written under it would land wherever the program was started.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return std::string(home);

    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0) return os_error(rc);
        if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0')
            return make_error("home directory not found");
        return std::string(found->pw_dir);
    }
}

Result<std::string> data_home_directory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return make_error("environment variable not found");
    std::string value = home;
    if (!is_valid_utf8(value))
        return make_error(format_message("environment variable was not valid unicode: {}", quote_bytes(value)));
    return value;
}

Status fill_random_bytes(std::span<std::uint8_t> out) {
    // getentropy hands out at most 256 bytes per call.
    constexpr std::size_t max_chunk = 256;
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t chunk = std::min(max_chunk, out.size() - done);
        if (::getentropy(out.data() + done, chunk) != 0) return os_error(errno);
        done += chunk;
    }
    return {};
}

namespace {
// strerror_r comes in two shapes: GNU returns the text (which may not be in the
// buffer), XSI returns a status and fills the buffer. Overloading on the return
// type picks the right reading for whichever one the C library declares.
[[maybe_unused]] const char* text_of(const char* gnu_text, const char*) { return gnu_text; }
[[maybe_unused]] const char* text_of(int /*xsi_status*/, const char* buffer) { return buffer; }
}  // namespace

std::string error_text(int errnum) {
    char buffer[256] = {};
    const char* text = text_of(::strerror_r(errnum, buffer, sizeof buffer), buffer);
    if (text == nullptr || text[0] == '\0') return "Unknown error " + std::to_string(errnum);
    return text;
}

AppError os_error(int errnum) {
    const bool no_space = errnum == ENOSPC || errnum == EDQUOT;
    return AppError(error_text(errnum), no_space ? ErrorKind::no_space : ErrorKind::failed);
}

}  // namespace ombrel::platform
