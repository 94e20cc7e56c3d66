#include "desktop/setter_desktop_wallpaper.h"

#include <windows.h>
// windows.h first: the shell headers need its types.
#include <shobjidl.h>

#include <string>
#include <utility>

#include "base/log.h"
#include "desktop/windows_com.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "IDesktopWallpaper";

// A refusal (access denied, a policy) is one the user is told of; any other failure is logged only.
AppError failure(HRESULT result) {
    const auto code = static_cast<unsigned long>(result);
    std::string message =
        format_message("Failed to set wallpaper with {}: {}", kTool, platform::windows_error_text(code));
    return platform::is_refusal(code) ? make_refused(std::move(message)) : make_error(std::move(message));
}

Status set_on_every_monitor(const std::string& path) {
    const ComApartment apartment;
    IDesktopWallpaper* wallpaper = nullptr;
    HRESULT result = ::CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&wallpaper));
    if (FAILED(result)) {
        if (result == REGDB_E_CLASSNOTREG || result == E_NOINTERFACE || result == CLASS_E_CLASSNOTAVAILABLE)
            return make_unavailable(format_message("{} is not available: {}", kTool,
                                                   platform::windows_error_text(static_cast<unsigned long>(result))));
        return failure(result);
    }
    result = wallpaper->SetPosition(DWPOS_FILL);
    // A null monitor id: every monitor.
    if (SUCCEEDED(result)) result = wallpaper->SetWallpaper(nullptr, platform::to_native_path(path).c_str());
    wallpaper->Release();
    if (FAILED(result)) return failure(result);
    LOG_INFO("Wallpaper set successfully with {}", kTool);
    return {};
}

}  // namespace

SetterMethod desktop_wallpaper_setter() { return {always_applies, set_on_every_monitor}; }

}  // namespace ombrel::desktop
