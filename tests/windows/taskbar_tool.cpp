// What Explorer does to a running program's notification-area icon, done from
// outside for the end-to-end test (wine's own tray never does it):
//   taskbar_tool restart     "TaskbarCreated" while the icon exists, then the icon
//                            deleted and "TaskbarCreated" again: it must be back
//                            within 3 s, and the program's window alive.
//   taskbar_tool key X Y     Enter on the focused icon: NIN_KEYSELECT at (X, Y).
//   taskbar_tool exists S    waits up to S seconds for the icon to exist (after a
//                            real Explorer restart, on Windows).
//   taskbar_tool resume      the power broadcast of a machine that woke from sleep.
// The program is found by its window class. Exit status 0 when all held.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr wchar_t kWindowClass[] = L"OmbrelWallpaperTrayWindow";
constexpr UINT kIconId = 1;
constexpr UINT kTrayMessage = WM_APP + 1;  // the callback message the program registers its icon with

NOTIFYICONDATAW icon_of(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

// An update that changes nothing succeeds only while the entry exists.
bool icon_exists(HWND window) {
    NOTIFYICONDATAW data = icon_of(window);
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void announce_taskbar() { ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }

HWND find_program(int tries) {
    for (int i = 0; i < tries; ++i) {
        if (HWND window = ::FindWindowW(kWindowClass, nullptr)) return window;
        ::Sleep(100);
    }
    return nullptr;
}

int restart(HWND window) {
    if (!icon_exists(window)) {
        std::puts("taskbar_tool: the icon does not exist to begin with");
        return 1;
    }
    // Explorer announcing itself while it kept the icon (a change of scale).
    announce_taskbar();
    ::Sleep(500);
    if (!::IsWindow(window) || !icon_exists(window)) {
        std::puts("taskbar_tool: the icon is gone after TaskbarCreated while it existed");
        return 1;
    }
    // Explorer restarted: its notification area starts empty.
    NOTIFYICONDATAW data = icon_of(window);
    if (!::Shell_NotifyIconW(NIM_DELETE, &data) || icon_exists(window)) {
        std::puts("taskbar_tool: cannot delete the icon from outside");
        return 1;
    }
    const ULONGLONG announced = ::GetTickCount64();
    announce_taskbar();
    while (::GetTickCount64() - announced < 3000) {
        if (icon_exists(window)) {
            std::printf("taskbar_tool: the icon is back after %llu ms\n", ::GetTickCount64() - announced);
            return 0;
        }
        ::Sleep(50);
    }
    std::puts("taskbar_tool: the icon is not back 3 s after TaskbarCreated");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::puts("usage: taskbar_tool restart | key X Y | exists SECONDS | resume");
        return 2;
    }
    HWND window = find_program(50);
    if (window == nullptr) {
        std::puts("taskbar_tool: the program's window is not there");
        return 1;
    }
    if (std::strcmp(argv[1], "restart") == 0) return restart(window);
    if (std::strcmp(argv[1], "key") == 0 && argc == 4) {
        // Version 4 events: the event in the low word of lparam, the anchor in wparam.
        const WPARAM anchor = MAKEWPARAM(std::atoi(argv[2]), std::atoi(argv[3]));
        return ::PostMessageW(window, kTrayMessage, anchor, MAKELPARAM(NIN_KEYSELECT, kIconId)) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "exists") == 0 && argc == 3) {
        const ULONGLONG until = ::GetTickCount64() + 1000ULL * std::strtoul(argv[2], nullptr, 10);
        do {
            if (icon_exists(window)) return 0;
            ::Sleep(100);
        } while (::GetTickCount64() < until);
        std::printf("taskbar_tool: no icon after %s s\n", argv[2]);
        return 1;
    }
    if (std::strcmp(argv[1], "resume") == 0) {
        // Sent, as Windows does, to every top-level window; posted here so the tool does not wait.
        return ::PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0) ? 0 : 1;
    }
    std::puts("usage: taskbar_tool restart | key X Y | exists SECONDS | resume");
    return 2;
}
