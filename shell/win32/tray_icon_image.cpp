#include "shell/win32/tray_icon_image.h"

#include <cstring>

#include "base/format.h"
#include "platform/windows_text.h"

namespace ombrel::shell::win32 {

namespace {

template <typename Function>
Function system_function(const wchar_t* module, const char* name) {
    HMODULE handle = ::GetModuleHandleW(module);
    if (handle == nullptr) handle = ::LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}

}  // namespace

int notification_icon_pixels(unsigned dpi) {
    // Windows 10 1607 and later give the metric for any DPI; before, the process
    // runs at the system's DPI and the plain metric is the one.
    using ForDpi = int(WINAPI*)(int, UINT);
    static const auto metrics_for_dpi = system_function<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
    if (metrics_for_dpi != nullptr && dpi > 0) return metrics_for_dpi(SM_CXSMICON, dpi);
    return ::GetSystemMetrics(SM_CXSMICON);
}

unsigned notification_area_dpi() {
    // A hidden window may never hear of a change of scale, so the monitor is asked
    // each time (Windows 8.1 and later; the system's DPI before).
    using DpiOfMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto dpi_of_monitor = system_function<DpiOfMonitor>(L"shcore.dll", "GetDpiForMonitor");
    if (dpi_of_monitor != nullptr) {
        HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
        HMONITOR monitor = taskbar != nullptr ? ::MonitorFromWindow(taskbar, MONITOR_DEFAULTTOPRIMARY)
                                              : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(dpi_of_monitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0) return x;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

HICON load_program_icon(int pixels) {
    // Common controls 6 (the manifest asks for them) scale down from a larger
    // drawing when the icon has none of this size; LoadImage would scale a smaller one up.
    using ScaleDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static const auto scale_down = system_function<ScaleDown>(L"comctl32.dll", "LoadIconWithScaleDown");
    HINSTANCE program = ::GetModuleHandleW(nullptr);
    HICON icon = nullptr;
    if (scale_down != nullptr && SUCCEEDED(scale_down(program, MAKEINTRESOURCEW(1), pixels, pixels, &icon)))
        return icon;
    return static_cast<HICON>(::LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
}

IconImage image_for_size(const Icon& icon, int pixels) {
    const IconImage whole{icon.width, icon.height, icon.rgba};
    if (icon.sizes.empty()) return whole;
    const IconImage* larger = nullptr;
    const IconImage* largest = &icon.sizes.front();
    for (const IconImage& image : icon.sizes) {
        if (image.width == pixels) return image;
        if (image.width > pixels && (larger == nullptr || image.width < larger->width)) larger = &image;
        if (image.width > largest->width) largest = &image;
    }
    return larger != nullptr ? *larger : *largest;
}

Result<HICON> make_icon_handle(const IconImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return make_error(format_message("invalid tray icon: {}x{} pixels in {} bytes", image.width, image.height,
                                         image.rgba.size()));
    // A top-down 32-bit DIB in blue, green, red, alpha order; Windows takes the alpha as it is.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = image.width;
    header.bV5Height = -image.height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP color =
        ::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (color == nullptr) return platform::last_windows_error();
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        out[i] = image.rgba[i + 2];
        out[i + 1] = image.rgba[i + 1];
        out[i + 2] = image.rgba[i];
        out[i + 3] = image.rgba[i + 3];
    }
    // The mask is ignored for a 32-bit colour bitmap with alpha, but must be there.
    HBITMAP mask = ::CreateBitmap(image.width, image.height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    HICON icon = ::CreateIconIndirect(&info);
    const DWORD failure = ::GetLastError();
    ::DeleteObject(color);
    if (mask != nullptr) ::DeleteObject(mask);
    if (icon == nullptr) return platform::windows_error(failure);
    return icon;
}

}  // namespace ombrel::shell::win32
