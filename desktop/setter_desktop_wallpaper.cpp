#include "desktop/setter_desktop_wallpaper.h"

#include <windows.h>
// windows.h first: the shell headers need its types.
#include <shobjidl.h>

#include "base/log.h"
#include "desktop/windows_com.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "IDesktopWallpaper";

Status set_on_every_monitor(const std::string& path) {
    const ComApartment apartment;
    IDesktopWallpaper* wallpaper = nullptr;
    HRESULT result = ::CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&wallpaper));
    if (FAILED(result)) {
        const std::string why = platform::windows_error_text(static_cast<unsigned long>(result));
        if (result == REGDB_E_CLASSNOTREG || result == E_NOINTERFACE || result == CLASS_E_CLASSNOTAVAILABLE)
            return make_unavailable(format_message("{} is not available: {}", kTool, why));
        return make_error(format_message("Failed to set wallpaper with {}: {}", kTool, why));
    }
    result = wallpaper->SetPosition(DWPOS_FILL);
    // A null monitor id: every monitor.
    if (SUCCEEDED(result)) result = wallpaper->SetWallpaper(nullptr, platform::to_native_path(path).c_str());
    wallpaper->Release();
    if (FAILED(result))
        return make_error(format_message("Failed to set wallpaper with {}: {}", kTool,
                                         platform::windows_error_text(static_cast<unsigned long>(result))));
    LOG_INFO("Wallpaper set successfully with {}", kTool);
    return {};
}

}  // namespace

SetterMethod desktop_wallpaper_setter() { return {always_applies, set_on_every_monitor}; }

}  // namespace ombrel::desktop
