// The Windows edition's shell: the notification-area icon, or the console shell
// with --console. One instance per user session: a named mutex made from the
// identifier is held for the whole run.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/manifest.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "platform/windows_text.h"
#include "shell/console/console_backend.h"
#include "shell/win32/win32_backend.h"

namespace ombrel {

namespace {

enum class Claim { ours, taken, unknown };

// "Local\": one per logged-in session, like the tray it serves. The handle stays
// open until the process ends, and the system closes it then however it ends.
Claim claim_single_instance(std::string& problem) {
    const std::wstring name = L"Local\\" + platform::to_wide(manifest::IDENTIFIER);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        problem = platform::windows_error_text(::GetLastError());
        return Claim::unknown;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return Claim::taken;
    }
    return Claim::ours;
}

}  // namespace

ShellChoice choose_shell(int argc, char** argv, const DataDirectory& /*data_directory*/) {
    const CommandLine command_line = read_command_line(argc, argv);
    if (command_line.exit_status) return {*command_line.exit_status, nullptr};
    const bool console_forced = command_line.console_forced;

    std::string problem;
    switch (claim_single_instance(problem)) {
        case Claim::taken: LOG_INFO("{} is already running", manifest::PRODUCT_NAME); return {0, nullptr};
        case Claim::unknown:
            LOG_WARN("Cannot create the single-instance mutex, so a second instance may start: {}", problem);
            break;
        case Claim::ours: break;
    }
    if (console_forced) return {std::nullopt, std::make_unique<shell::console::ConsoleBackend>()};
    return {std::nullopt, std::make_unique<shell::win32::Win32Backend>(std::string(manifest::PRODUCT_NAME))};
}

}  // namespace ombrel
