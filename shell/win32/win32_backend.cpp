#include "shell/win32/win32_backend.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>
#include <memory>

#include "base/log.h"
#include "platform/windows_text.h"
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
// Also named by the installer, which closes a running copy through its window.
constexpr wchar_t kWindowClass[] = L"OmbrelWallpaperTrayWindow";
// The windows of that class a second start tells at most (one, unless another program made some).
constexpr int kMostWindowsTold = 16;

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

// After "TaskbarCreated" the icon is shown again; should the notification area
// refuse it then (Explorer still starting), it is tried again a few times.
constexpr UINT_PTR kShowAgainTimer = 1;
constexpr UINT kShowAgainPause = 2000;  // ms
constexpr int kShowAgainAttempts = 5;

}  // namespace

Win32Backend::Win32Backend(std::string tip) : tip_(platform::to_wide(tip)) {}

Win32Backend::~Win32Backend() {
    if (icon_handle_ != nullptr) ::DestroyIcon(icon_handle_);
}

void Win32Backend::answer_second_starts(const std::string& message_name, Notice notice) {
    second_start_message_ = ::RegisterWindowMessageW(platform::to_wide(message_name).c_str());
    if (second_start_message_ == 0) {
        LOG_WARN("tray shell: a second start cannot be answered: {}", platform::windows_error_text(::GetLastError()));
        return;
    }
    second_start_notice_ = std::move(notice);
}

Status tell_running_copy(const std::string& message_name, std::chrono::milliseconds wait) {
    const UINT message = ::RegisterWindowMessageW(platform::to_wide(message_name).c_str());
    if (message == 0) return platform::last_windows_error();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int told = 0;
        for (HWND window = ::FindWindowExW(nullptr, nullptr, kWindowClass, nullptr);
             window != nullptr && told < kMostWindowsTold;
             window = ::FindWindowExW(nullptr, window, kWindowClass, nullptr)) {
            if (::PostMessageW(window, message, 0, 0)) ++told;
        }
        if (told > 0) return {};
        if (std::chrono::steady_clock::now() >= deadline)
            return make_error("the running copy has no window (it may run with --console)");
        ::Sleep(100);
    }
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
    // The program's own icon file has a drawing for each common scale; the pixels
    // handed to create_tray serve where the program carries none.
    const int pixels = notification_icon_pixels(notification_area_dpi());
    HICON handle = load_program_icon(pixels);
    if (handle == nullptr) {
        auto made = make_icon_handle(image_for_size(icon_, pixels));
        if (!made) return made.error_record();
        handle = made.value();
    }
    if (icon_handle_ != nullptr) ::DestroyIcon(icon_handle_);
    icon_handle_ = handle;
    icon_pixels_ = pixels;
    return {};
}

Status Win32Backend::show_icon() {
    NOTIFYICONDATAW data = icon_data(window_);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon_handle_;
    std::wcsncpy(data.szTip, tip_.c_str(), std::size(data.szTip) - 1);
    // An add fails while the icon still exists (Explorer also announces itself
    // after a change of scale, keeping its icons): then it is updated instead, and
    // when neither works a stale entry is dropped and the add tried once more.
    bool shown = ::Shell_NotifyIconW(NIM_ADD, &data) || ::Shell_NotifyIconW(NIM_MODIFY, &data);
    if (!shown) {
        NOTIFYICONDATAW stale = icon_data(window_);
        ::Shell_NotifyIconW(NIM_DELETE, &stale);
        shown = ::Shell_NotifyIconW(NIM_ADD, &data);
    }
    if (!shown) return make_error("the notification area refused the icon");
    // The version belongs to the entry: a new entry starts with the old events.
    data.uVersion = NOTIFYICON_VERSION_4;
    if (!::Shell_NotifyIconW(NIM_SETVERSION, &data)) LOG_WARN("tray shell: the notification area kept its old events");
    return {};
}

void Win32Backend::show_icon_again() {
    if (auto image = refresh_icon_image(); !image) LOG_WARN("tray shell: {}", image.error());
    auto shown = show_icon();
    if (shown || ++show_attempts_ >= kShowAgainAttempts) {
        ::KillTimer(window_, kShowAgainTimer);
        if (!shown) LOG_ERROR("tray shell: {}; the icon returns when Explorer starts again", shown.error());
        return;
    }
    LOG_WARN("tray shell: {}; trying again in {} s", shown.error(), kShowAgainPause / 1000);
    ::SetTimer(window_, kShowAgainTimer, kShowAgainPause, nullptr);
}

void Win32Backend::follow_scale() {
    if (!tray_created_ || notification_icon_pixels(notification_area_dpi()) == icon_pixels_) return;
    if (auto image = refresh_icon_image(); !image) {
        LOG_WARN("tray shell: {}", image.error());
        return;
    }
    NOTIFYICONDATAW data = icon_data(window_);
    data.uFlags = NIF_ICON;
    data.hIcon = icon_handle_;
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

Status Win32Backend::create_tray(const Icon& icon, const MenuModel& menu) {
    if (window_ == nullptr) return make_error("the tray window does not exist yet");
    if (tray_created_) return make_error("a tray icon already exists");
    icon_ = icon;
    {
        const std::lock_guard<std::mutex> lock(menu_mutex_);
        menu_ = menu;
    }
    if (auto image = refresh_icon_image(); !image) return image;
    if (auto shown = show_icon(); !shown) return shown;
    tray_created_ = true;
    if (second_start_waiting_) show_second_start_notice();
    return {};
}

Status Win32Backend::set_menu(const MenuModel& menu) {
    if (window_ == nullptr || !tray_created_) return make_error("no tray icon");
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

void Win32Backend::show_second_start_notice() {
    if (!tray_created_) {
        second_start_waiting_ = true;
        return;
    }
    second_start_waiting_ = false;
    NOTIFYICONDATAW data = icon_data(window_);
    fill_balloon(data, *second_start_notice_, NIIF_INFO);
    if (::Shell_NotifyIconW(NIM_MODIFY, &data))
        LOG_INFO("Started again: the icon says \"{}\"", second_start_notice_->title);
    else
        LOG_WARN("tray shell: the notification area did not show the notice \"{}\"", second_start_notice_->title);
}

void Win32Backend::show_menu(POINT at, bool from_keyboard) {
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
    if (from_keyboard && command == 0) {
        // Escape: the keyboard's focus goes back to the notification area, as it came.
        NOTIFYICONDATAW data = icon_data(window_);
        ::Shell_NotifyIconW(NIM_SETFOCUS, &data);
    }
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
        // Enter or Space on the focused icon (Win+B, then the arrows) is NIN_KEYSELECT.
        const UINT event = LOWORD(lparam);
        if (event == WM_CONTEXTMENU || event == NIN_SELECT || event == NIN_KEYSELECT)
            show_menu(POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)}, event == NIN_KEYSELECT);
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
        if (!tray_created_ || !::Shell_NotifyIconW(NIM_MODIFY, &data))
            LOG_WARN("tray shell: the notification area did not show the notice \"{}\"", notice->title);
        return 0;
    }
    if (message == second_start_message_ && second_start_message_ != 0) {
        // Only that the program was started again: wparam and lparam are whatever the sender put there.
        show_second_start_notice();
        return 0;
    }
    if (message == taskbar_created_ && taskbar_created_ != 0) {
        // Explorer started again (its notification area is empty) or changed its scale.
        if (tray_created_) {
            show_attempts_ = 0;
            show_icon_again();
        }
        return 0;
    }
    if (message == WM_TIMER && wparam == kShowAgainTimer) {
        show_icon_again();
        return 0;
    }
    if (message == WM_DPICHANGED || message == WM_DISPLAYCHANGE || message == WM_SETTINGCHANGE) {
        // Another scale: the icon is drawn again at the size the notification area now uses.
        follow_scale();
        return ::DefWindowProcW(window_, message, wparam, lparam);
    }
    if (message == WM_POWERBROADCAST) {
        // Windows may send both for one resume; the catch-up takes one wake a minute.
        if ((wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND) && resumed_) resumed_();
        return TRUE;
    }
    if (message == WM_CLOSE) {
        // Asked to end from outside (an uninstaller, taskkill): as 退出 does, with
        // the icon removed. Left to DefWindowProc the window would go and the
        // process stay, deaf to the menu.
        exit(0);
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
    // Whatever happened to the icon on the way (a failed re-add included): a
    // leftover entry would linger until the pointer passes over it.
    if (window_ != nullptr) {
        NOTIFYICONDATAW data = icon_data(window_);
        ::Shell_NotifyIconW(NIM_DELETE, &data);
    }
    end_process(code);
}

}  // namespace ombrel::shell::win32
