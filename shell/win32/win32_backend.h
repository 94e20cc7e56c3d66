#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "shell/backend.h"

namespace ombrel::shell::win32 {

// The notification-area icon of Windows: one hidden top-level window owns the
// icon (Shell_NotifyIconW, NOTIFYICON_VERSION_4) and runs the message loop. The
// window is never shown, so the program has no task bar button. Either mouse
// button, and Enter or Space on the focused icon, open the menu (WM_CONTEXTMENU,
// NIN_SELECT, NIN_KEYSELECT); the chosen row comes back from TrackPopupMenu.
// When Explorer restarts it broadcasts "TaskbarCreated", which a message-only
// window would not receive, and the icon is shown again. The icon is drawn at
// the size the notification area uses for its monitor's scale. WM_CLOSE ends the
// program as 退出 does.
class Win32Backend final : public Backend {
public:
    // `tip`: the icon's tooltip, the product's Chinese name.
    explicit Win32Backend(std::string tip);
    ~Win32Backend() override;

    // When the program is started again while this copy runs, the second copy posts the
    // message registered as `message_name` (tell_running_copy), and this copy shows
    // `notice` as the icon's balloon with the information picture (once the icon exists,
    // should it come before). The message is all there is to it: its parameters are never
    // read, so whoever posts it can make the balloon show and nothing else. Before run.
    void answer_second_starts(const std::string& message_name, Notice notice);

    Status create_tray(const Icon& icon, const MenuModel& menu) override;
    // From the loop's thread directly; from any other thread it is sent to the
    // window, and returns once the window has taken the new menu.
    Status set_menu(const MenuModel& menu) override;
    // Posted to the window, which shows it as the icon's balloon (NIF_INFO).
    void show_notice(const Notice& notice) override;
    [[noreturn]] void run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) override;
    // Removes the icon (else it lingers until the pointer passes over it), then ends the process.
    [[noreturn]] void exit(int code) override;
    // PBT_APMRESUMEAUTOMATIC (every resume) and PBT_APMRESUMESUSPEND (one the user started).
    void watch_resume(const std::function<void()>& resumed) override { resumed_ = resumed; }

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    Status create_window();
    // Adds the icon, or updates the entry that is still there, with version 4 events.
    Status show_icon();
    // After "TaskbarCreated", and from the timer while a few attempts are left.
    void show_icon_again();
    // Draws the icon again when the notification area's scale changed.
    void follow_scale();
    Status refresh_icon_image();
    void show_menu(POINT at, bool from_keyboard);
    void show_second_start_notice();

    std::wstring tip_;
    HWND window_ = nullptr;
    DWORD loop_thread_ = 0;
    UINT taskbar_created_ = 0;
    Icon icon_;
    HICON icon_handle_ = nullptr;
    int icon_pixels_ = 0;
    bool tray_created_ = false;  // create_tray succeeded: the icon belongs in the notification area
    int show_attempts_ = 0;
    std::mutex menu_mutex_;  // the model is read by the loop and replaced through set_menu
    MenuModel menu_;
    std::function<void(const std::string& id)> on_click_;
    std::function<void()> resumed_;  // the loop's thread's
    UINT second_start_message_ = 0;  // registered by name; 0: second starts are not answered
    std::optional<Notice> second_start_notice_;
    bool second_start_waiting_ = false;  // one came before the icon: shown once it exists
};

// A second start's side of the hand-over: posts the message registered as `message_name`,
// carrying nothing, to each top-level window of the tray window's class on this desktop,
// the running copy's among them (a window of that class made by another program learns
// only that the program was started again), and reads nothing back. The running copy
// makes its window a moment after it starts: it is waited for up to `wait`. Fails when
// no such window appears (the running copy has none with --console).
Status tell_running_copy(const std::string& message_name, std::chrono::milliseconds wait);

}  // namespace ombrel::shell::win32
