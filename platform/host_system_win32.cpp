#include <windows.h>
// windows.h first: the shell headers and bcrypt.h need its types.
#include <bcrypt.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <limits>

#include "platform/host_system.h"
#include "platform/windows_text.h"

namespace ombrel::platform {

namespace {

// The profile folder (C:\Users\<name>) with "/" as separator, like every other
// path the program builds; Windows takes either.
Result<std::string> profile_folder() {
    wchar_t* folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, &folder);
    if (FAILED(result)) {
        ::CoTaskMemFree(folder);
        return windows_error(static_cast<unsigned long>(result));
    }
    std::string path = from_wide(folder);
    ::CoTaskMemFree(folder);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

Result<std::string> user_home_directory() { return profile_folder(); }

Result<std::string> data_home_directory() { return profile_folder(); }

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
