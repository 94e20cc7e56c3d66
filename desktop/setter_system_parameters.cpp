#include "desktop/setter_system_parameters.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "base/log.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "SystemParametersInfo";

// Fill, as the pictures are set on the other desktops: the picture covers the
// screen, cut at two edges when the proportions differ. Read with the picture.
void choose_fill_style() {
    constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
    const auto set = [&](const wchar_t* name, const wchar_t* value) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, name, REG_SZ, value,
                          static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    };
    set(L"WallpaperStyle", L"10");
    set(L"TileWallpaper", L"0");
}

Status set_desktop_wallpaper(const std::string& path) {
    choose_fill_style();
    std::wstring native = platform::to_native_path(path);
    if (!::SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, native.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
        return make_error(format_message("Failed to set wallpaper with {}: {}", kTool,
                                         platform::windows_error_text(::GetLastError())));
    LOG_INFO("Wallpaper set successfully with {}", kTool);
    return {};
}

}  // namespace

SetterMethod system_parameters_setter() { return {always_applies, set_desktop_wallpaper}; }

}  // namespace ombrel::desktop
