#include "platform/entropy.h"

#include <unistd.h>
#if defined(__APPLE__)
#include <sys/random.h>
#endif

#include <algorithm>
#include <cerrno>

#include "platform/error_text.h"

namespace ombrel::platform {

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
