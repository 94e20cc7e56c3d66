#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "desktop/login_item.h"

namespace ombrel::desktop {

// Launch at login through a value named after the entry under the current
// user's Run key (kRunKey below HKEY_CURRENT_USER), holding the command line
// (the program's path in quotes, then its arguments). Enabled while the value
// is there; disabling deletes it.
LoginItemMethod run_key_login_item();

// The key, below HKEY_CURRENT_USER.
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The command line Windows splits back into these arguments: the first always
// in double quotes, the others quoted where they need it (CommandLineToArgvW's
// rules). Fails for a program path holding a double quote, which no Windows
// path does.
Result<std::string> windows_command_line(const std::vector<std::string>& arguments);

}  // namespace ombrel::desktop
