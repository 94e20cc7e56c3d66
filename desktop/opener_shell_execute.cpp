#include "desktop/opener_shell_execute.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdint>

#include "base/format.h"
#include "desktop/windows_com.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {
namespace {

Status open_with_shell(const std::string& url) {
    // The shell may hand the URL to a COM handler.
    const ComApartment apartment;
    const std::wstring target = platform::to_wide(url);
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors; the last error says which.
    if (result <= 32) return platform::last_windows_error();
    return {};
}

}  // namespace

// ShellExecute hands the URL to the system and returns: nothing fails later.
UrlOpenerMethod shell_execute_opener() {
    return {always_applies, [](const std::string& url, const LateFailure&) { return open_with_shell(url); }};
}

}  // namespace ombrel::desktop
