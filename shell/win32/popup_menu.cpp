#include "shell/win32/popup_menu.h"

#include "platform/windows_text.h"

namespace ombrel::shell::win32 {

Result<HMENU> build_popup_menu(const MenuModel& menu) {
    HMENU popup = ::CreatePopupMenu();
    if (popup == nullptr) return platform::last_windows_error();
    UINT_PTR command = 1;
    for (const MenuItem& item : menu) {
        // "&" marks a keyboard shortcut in a menu label; "&&" shows one "&".
        std::wstring label;
        for (const wchar_t c : platform::to_wide(item.label)) {
            if (c == L'&') label.push_back(L'&');
            label.push_back(c);
        }
        const UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED);
        if (!::AppendMenuW(popup, flags, command++, label.c_str())) {
            const DWORD failure = ::GetLastError();
            ::DestroyMenu(popup);
            return platform::windows_error(failure);
        }
    }
    return popup;
}

}  // namespace ombrel::shell::win32
