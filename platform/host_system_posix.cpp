#include "platform/host_system.h"

#include <pwd.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/format.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "platform/error_text.h"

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

}  // namespace ombrel::platform
