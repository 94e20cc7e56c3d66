#include <windows.h>
// windows.h first: the shell headers need its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/user_home.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"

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

}  // namespace ombrel::platform
