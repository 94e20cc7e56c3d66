#include "shell/win32/win32_backend.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>
#include <memory>

#include "base/log.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"
#include "shell/end_process.h"
#include "shell/win32/balloon.h"
#include "shell/win32/popup_menu.h"
#include "shell/win32/tray_icon_image.h"

namespace ombrel::shell::win32 {

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;     // the icon's mouse and keyboard events
constexpr UINT kSetMenuMessage = WM_APP + 2;  // lparam: the MenuModel to take, from another thread
constexpr UINT kNoticeMessage = WM_APP + 3;   // lparam: a Notice to show, owned by the window from then on
constexpr UINT kIconId = 1;
constexpr wchar_t kWindowClass[] = L"OmbrelWallpaperTrayWindow";

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

// The size the notification area draws its icons at, for the window's monitor.
int small_icon_pixels(HWND window) {
    using ForDpi = int(WINAPI*)(int, UINT);
    using DpiOfWindow = UINT(WINAPI*)(HWND);
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    // Windows 10 1607 and later know the window's own DPI; older ones the system's.
    const auto metrics_for_dpi =
        reinterpret_cast<ForDpi>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetSystemMetricsForDpi")));
    const auto dpi_of_window =
        reinterpret_cast<DpiOfWindow>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")));
    if (metrics_for_dpi != nullptr && dpi_of_window != nullptr && window != nullptr) {
        const UINT dpi = dpi_of_window(window);
        if (dpi > 0) return metrics_for_dpi(SM_CXSMICON, dpi);
    }
    return ::GetSystemMetrics(SM_CXSMICON);
}

}  // namespace

Win32Backend::Win32Backend(std::string tip) : tip_(platform::to_wide(tip)) {}

Win32Backend::~Win32Backend() {
    if (icon_handle_ != nullptr) ::DestroyIcon(icon_handle_);
}

Status Win32Backend::create_window() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return platform::last_windows_error();
    // Top-level (a message-only window never hears "TaskbarCreated"), a tool
    // window (no task bar button even if something showed it), never shown.
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, tip_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                window_class.hInstance, this);
    if (window_ == nullptr) return platform::last_windows_error();
    // Its id differs from one session to the next: only its name is fixed.
    taskbar_created_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    loop_thread_ = ::GetCurrentThreadId();
    return {};
}

Status Win32Backend::refresh_icon_image() {
    auto handle = make_icon_handle(image_for_size(icon_, small_icon_pixels(window_)));
    if (!handle) return handle.error_record();
    if (icon_handle_ != nullptr) ::DestroyIcon(icon_handle_);
    icon_handle_ = handle.value();
    return {};
}

Status Win32Backend::add_icon() {
    NOTIFYICONDATAW data = icon_data(window_);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon_handle_;
    std::wcsncpy(data.szTip, tip_.c_str(), std::size(data.szTip) - 1);
    if (!::Shell_NotifyIconW(NIM_ADD, &data)) return make_error("the notification area refused the icon");
    data.uVersion = NOTIFYICON_VERSION_4;
    if (!::Shell_NotifyIconW(NIM_SETVERSION, &data)) LOG_WARN("tray shell: the notification area kept its old events");
    icon_added_ = true;
    return {};
}

Status Win32Backend::create_tray(const Icon& icon, const MenuModel& menu) {
    if (window_ == nullptr) return make_error("the tray window does not exist yet");
    if (icon_added_) return make_error("a tray icon already exists");
    icon_ = icon;
    {
        const std::lock_guard<std::mutex> lock(menu_mutex_);
        menu_ = menu;
    }
    if (auto image = refresh_icon_image(); !image) return image;
    return add_icon();
}

Status Win32Backend::set_menu(const MenuModel& menu) {
    if (window_ == nullptr || !icon_added_) return make_error("no tray icon");
    if (::GetCurrentThreadId() == loop_thread_) {
        const std::lock_guard<std::mutex> lock(menu_mutex_);
        menu_ = menu;
        return {};
    }
    // Sent, not posted: the call returns once the window has taken the menu. A menu
    // that is open keeps its rows; the next one shows the new ones.
    MenuModel copy = menu;
    if (::SendMessageW(window_, kSetMenuMessage, 0, reinterpret_cast<LPARAM>(&copy)) == 0)
        return make_error("the tray window did not take the menu");
    return {};
}

void Win32Backend::show_notice(const Notice& notice) {
    // Posted, not sent: the caller never waits for the window.
    auto* copy = new Notice(notice);
    if (window_ == nullptr || ::PostMessageW(window_, kNoticeMessage, 0, reinterpret_cast<LPARAM>(copy)) == 0) {
        delete copy;
        LOG_WARN("tray shell: no window to show the notice \"{}\" on", notice.title);
    }
}

void Win32Backend::show_menu(POINT at) {
    MenuModel menu;
    {
        const std::lock_guard<std::mutex> lock(menu_mutex_);
        menu = menu_;
    }
    auto popup = build_popup_menu(menu);
    if (!popup) {
        LOG_ERROR("tray shell: cannot build the menu: {}", popup.error());
        return;
    }
    // Without the foreground the menu would not close when the user clicks elsewhere.
    ::SetForegroundWindow(window_);
    // TPM_RETURNCMD: the choice comes back here at once, not as a message after the next input.
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON |
                       (::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    const int command = static_cast<int>(::TrackPopupMenuEx(popup.value(), flags, at.x, at.y, window_, nullptr));
    ::PostMessageW(window_, WM_NULL, 0, 0);
    ::DestroyMenu(popup.value());
    if (command > 0 && static_cast<std::size_t>(command) <= menu.size()) on_click_(menu[command - 1].id);
}

LRESULT CALLBACK Win32Backend::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Backend*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT Win32Backend::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kTrayMessage) {
        // NOTIFYICON_VERSION_4: the event in the low word, the anchor point in wparam.
        const UINT event = LOWORD(lparam);
        if (event == WM_CONTEXTMENU || event == NIN_SELECT)
            show_menu(POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
        return 0;
    }
    if (message == kSetMenuMessage) {
        const std::lock_guard<std::mutex> lock(menu_mutex_);
        menu_ = *reinterpret_cast<const MenuModel*>(lparam);
        return 1;
    }
    if (message == kNoticeMessage) {
        const std::unique_ptr<Notice> notice(reinterpret_cast<Notice*>(lparam));
        NOTIFYICONDATAW data = icon_data(window_);
        fill_balloon(data, *notice);
        if (!icon_added_ || !::Shell_NotifyIconW(NIM_MODIFY, &data))
            LOG_WARN("tray shell: the notification area did not show the notice \"{}\"", notice->title);
        return 0;
    }
    if (message == taskbar_created_ && taskbar_created_ != 0) {
        // Explorer started again: its notification area is empty.
        if (icon_added_) {
            icon_added_ = false;
            if (auto image = refresh_icon_image(); !image) LOG_WARN("tray shell: {}", image.error());
            if (auto added = add_icon(); !added) LOG_WARN("tray shell: {}", added.error());
        }
        return 0;
    }
    if (message == WM_DPICHANGED || message == WM_DISPLAYCHANGE) {
        // Another scale: the icon is drawn again at the size the notification area now uses.
        if (icon_added_ && refresh_icon_image()) {
            NOTIFYICONDATAW data = icon_data(window_);
            data.uFlags = NIF_ICON;
            data.hIcon = icon_handle_;
            ::Shell_NotifyIconW(NIM_MODIFY, &data);
        }
        return ::DefWindowProcW(window_, message, wparam, lparam);
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

void Win32Backend::run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) {
    on_click_ = std::move(on_click);
    if (auto created = create_window(); !created) {
        LOG_ERROR("tray shell: cannot create its window: {}", created.error());
        end_process(1);
    }
    on_ready();
    MSG message;
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            LOG_ERROR("tray shell: {}", platform::windows_error_text(::GetLastError()));
            ::Sleep(100);
            continue;
        }
        if (got == 0) break;  // WM_QUIT: nothing here posts one
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    end_process(0);
}

void Win32Backend::exit(int code) {
    if (icon_added_) {
        NOTIFYICONDATAW data = icon_data(window_);
        ::Shell_NotifyIconW(NIM_DELETE, &data);
    }
    end_process(code);
}

}  // namespace ombrel::shell::win32
