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
// Returns the first failure of the two writes, ERROR_SUCCESS when both went in.
LSTATUS choose_fill_style() {
    constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
    const auto set = [&](const wchar_t* name, const wchar_t* value) {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, name, REG_SZ, value,
                                 static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    };
    const LSTATUS style = set(L"WallpaperStyle", L"10");
    const LSTATUS tile = set(L"TileWallpaper", L"0");
    return style != ERROR_SUCCESS ? style : tile;
}

Status set_desktop_wallpaper(const std::string& path) {
    const LSTATUS style = choose_fill_style();
    std::wstring native = platform::to_native_path(path);
    // A failure need not set the last error (wine's does not): a stale code must not pass for its reason.
    ::SetLastError(ERROR_SUCCESS);
    if (!::SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, native.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
        DWORD code = ::GetLastError();
        // Without a code of its own, the desktop key refusing the style says why.
        if (code == ERROR_SUCCESS) code = static_cast<DWORD>(style);
        if (code == ERROR_SUCCESS) return make_error(format_message("Failed to set wallpaper with {}", kTool));
        std::string message =
            format_message("Failed to set wallpaper with {}: {}", kTool, platform::windows_error_text(code));
        return platform::is_refusal(code) ? make_refused(std::move(message)) : make_error(std::move(message));
    }
    LOG_INFO("Wallpaper set successfully with {}", kTool);
    return {};
}

}  // namespace

SetterMethod system_parameters_setter() { return {always_applies, set_desktop_wallpaper}; }

}  // namespace ombrel::desktop
