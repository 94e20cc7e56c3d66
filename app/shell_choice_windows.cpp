// The Windows edition's shell: the notification-area icon, or the console shell
// with --console. One instance per user session: a named mutex made from the
// identifier is held for the whole run. A second start tells the running copy,
// whose icon says in a balloon that the program is already running, and ends.
#include <windows.h>

#include <chrono>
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

// The window message by which a second start tells the running copy (registered by this name).
std::string second_start_message() { return std::string(manifest::IDENTIFIER) + ".started-again"; }

// How long a second start waits for the running copy's window, which a copy started a moment
// before (two clicks on the link) makes only once it has read its settings.
constexpr std::chrono::milliseconds kRunningCopyWait{3000};

// What the running copy's icon then says: that it runs, and where its menu is.
shell::Notice already_running_notice() {
    const std::string name(manifest::CHINESE_NAME);
    return {"already_running", name + "已在运行", "请点击通知区域中的 " + name + " 图标打开菜单。", ""};
}

}  // namespace

ShellChoice choose_shell(int argc, char** argv, const DataDirectory& /*data_directory*/) {
    const CommandLine command_line = read_command_line(argc, argv);
    if (command_line.exit_status) return {*command_line.exit_status, nullptr};
    const bool console_forced = command_line.console_forced;

    std::string problem;
    switch (claim_single_instance(problem)) {
        case Claim::taken:
            LOG_INFO("{} is already running", manifest::PRODUCT_NAME);
            if (auto told = shell::win32::tell_running_copy(second_start_message(), kRunningCopyWait); !told)
                LOG_INFO("The running copy was not told of this start: {}", told.error());
            return {0, nullptr};
        case Claim::unknown:
            LOG_WARN("Cannot create the single-instance mutex, so a second instance may start: {}", problem);
            break;
        case Claim::ours: break;
    }
    if (console_forced) return {std::nullopt, std::make_unique<shell::console::ConsoleBackend>()};
    auto backend = std::make_unique<shell::win32::Win32Backend>(std::string(manifest::CHINESE_NAME));
    backend->answer_second_starts(second_start_message(), already_running_notice());
    return {std::nullopt, std::move(backend)};
}

}  // namespace ombrel
