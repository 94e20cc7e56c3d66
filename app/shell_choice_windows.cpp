// The Windows edition's shell: the notification-area icon, or the console shell
// with --console. One instance per user session: a named mutex made from the
// identifier is held for the whole run.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/manifest.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"
#include "shell/console/console_backend.h"
#include "shell/win32/win32_backend.h"

namespace ombrel {

namespace {

void print_usage(std::FILE* out) {
    std::fprintf(out, "Usage: %.*s [--console]\n", static_cast<int>(manifest::PACKAGE_NAME.size()),
                 manifest::PACKAGE_NAME.data());
}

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

ShellChoice choose_shell(int argc, char** argv) {
    bool console_forced = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--console") {
            console_forced = true;
        } else if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            return {0, nullptr};
        } else {
            std::fprintf(stderr, "%.*s: unknown option '%s'\n", static_cast<int>(manifest::PACKAGE_NAME.size()),
                         manifest::PACKAGE_NAME.data(), argv[i]);
            print_usage(stderr);
            return {2, nullptr};
        }
    }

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
