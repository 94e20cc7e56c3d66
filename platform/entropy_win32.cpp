#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "platform/entropy.h"
#include "platform/windows_error.h"

namespace ombrel::platform {

Status fill_random_bytes(std::span<std::uint8_t> out) {
    constexpr std::size_t max_chunk = std::numeric_limits<ULONG>::max();
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t chunk = std::min(max_chunk, out.size() - done);
        const NTSTATUS status =
            ::BCryptGenRandom(nullptr, out.data() + done, static_cast<ULONG>(chunk), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) return windows_error(static_cast<unsigned long>(status));
        done += chunk;
    }
    return {};
}

}  // namespace ombrel::platform
