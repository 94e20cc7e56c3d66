#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>

#include "shell/backend.h"

namespace ombrel::shell::win32 {

// The notification-area icon of Windows: one hidden top-level window owns the
// icon (Shell_NotifyIconW, NOTIFYICON_VERSION_4) and runs the message loop. The
// window is never shown, so the program has no task bar button. Either mouse
// button opens the menu (WM_CONTEXTMENU, NIN_SELECT); the chosen row comes back
// from TrackPopupMenu. When Explorer restarts it broadcasts "TaskbarCreated",
// which a message-only window would not receive, and the icon is added again.
class Win32Backend final : public Backend {
public:
    // `tip`: the icon's tooltip, the product name.
    explicit Win32Backend(std::string tip);
    ~Win32Backend() override;

    Status create_tray(const Icon& icon, const MenuModel& menu) override;
    // From the loop's thread directly; from any other thread it is sent to the
    // window, and returns once the window has taken the new menu.
    Status set_menu(const MenuModel& menu) override;
    // Posted to the window, which shows it as the icon's balloon (NIF_INFO).
    void show_notice(const Notice& notice) override;
    [[noreturn]] void run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) override;
    // Removes the icon (else it lingers until the pointer passes over it), then ends the process.
    [[noreturn]] void exit(int code) override;

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    Status create_window();
    Status add_icon();
    Status refresh_icon_image();
    void show_menu(POINT at);

    std::wstring tip_;
    HWND window_ = nullptr;
    DWORD loop_thread_ = 0;
    UINT taskbar_created_ = 0;
    Icon icon_;
    HICON icon_handle_ = nullptr;
    bool icon_added_ = false;
    std::mutex menu_mutex_;  // the model is read by the loop and replaced through set_menu
    MenuModel menu_;
    std::function<void(const std::string& id)> on_click_;
};

}  // namespace ombrel::shell::win32
