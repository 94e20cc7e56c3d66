#include <windows.h>
// windows.h first: the shell headers and bcrypt.h need its types.
#include <bcrypt.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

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

// QueryUnbiasedInterruptTime (100 ns units) leaves out the time asleep; GetTickCount64
// (milliseconds) counts it.
MachineClocks read_machine_clocks() {
    ULONGLONG unbiased = 0;
    ::QueryUnbiasedInterruptTime(&unbiased);
    return {std::chrono::nanoseconds(static_cast<long long>(unbiased) * 100),
            std::chrono::milliseconds(static_cast<long long>(::GetTickCount64()))};
}

std::string error_text(int errnum) {
    char buffer[256] = {};
    if (::strerror_s(buffer, sizeof buffer, errnum) != 0 || buffer[0] == '\0')
        return "Unknown error " + std::to_string(errnum);
    return buffer;
}

AppError os_error(int errnum) {
    return AppError(error_text(errnum), errnum == ENOSPC ? ErrorKind::no_space : ErrorKind::failed);
}

}  // namespace ombrel::platform
