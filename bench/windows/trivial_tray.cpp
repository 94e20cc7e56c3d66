// The reference of the Windows tray benchmark: a static Win32 program that does
// nothing but show one notification-area icon from a hidden window and wait.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

int main() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TrivialTray";
    RegisterClassExW(&window_class);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"TrivialTray", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    Shell_NotifyIconW(NIM_ADD, &data);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
