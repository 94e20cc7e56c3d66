#include "desktop/login_item_run_key.h"

#include <windows.h>

#include <optional>

#include "base/format.h"
#include "platform/windows_text.h"

namespace ombrel::desktop {
namespace {

// One argument as CommandLineToArgvW reads it back: in quotes when it holds a
// blank or a quote (or is empty), a quote escaped by a backslash, and the
// backslashes before a quote (or before the closing one) doubled.
std::string quoted_argument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

Status run_key_applies() { return {}; }

// The value's text, or nothing when the value is absent.
Result<std::optional<std::wstring>> read_value(const LoginEntry& entry) {
    const std::wstring name = platform::to_wide(entry.name);
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(),
                                    RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::wstring>();
    if (status != ERROR_SUCCESS) return platform::windows_error(static_cast<unsigned long>(status));
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = ::RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(),
                            RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, value.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::wstring>();
    if (status != ERROR_SUCCESS) return platform::windows_error(static_cast<unsigned long>(status));
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return std::optional<std::wstring>(std::move(value));
}

Result<bool> run_value_present(const LoginEntry& entry) {
    auto value = read_value(entry);
    if (!value) return value.error_record();
    return value.value().has_value() && !value.value()->empty();
}

Status write_run_value(const LoginEntry& entry) {
    std::vector<std::string> arguments{entry.program_path};
    arguments.insert(arguments.end(), entry.extra_arguments.begin(), entry.extra_arguments.end());
    auto command = windows_command_line(arguments);
    if (!command) return command.error_record();
    const std::wstring name = platform::to_wide(entry.name);
    const std::wstring data = platform::to_wide(command.value());
    const LSTATUS status = ::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), REG_SZ, data.c_str(),
                                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return platform::windows_error(static_cast<unsigned long>(status));
    return {};
}

Status delete_run_value(const LoginEntry& entry) {
    const std::wstring name = platform::to_wide(entry.name);
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return platform::windows_error(static_cast<unsigned long>(status));
    return {};
}

}  // namespace

Result<std::string> windows_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The program name ends at the next quote, whatever precedes it: no escape exists there.
        if (i == 0 && arguments[0].find('"') != std::string::npos)
            return make_error(format_message("program path holds a double quote: {}", arguments[0]));
        if (i > 0) line.push_back(' ');
        line += i == 0 ? "\"" + arguments[0] + "\"" : quoted_argument(arguments[i]);
    }
    return line;
}

LoginItemMethod run_key_login_item() { return {run_key_applies, run_value_present, write_run_value, delete_run_value}; }

}  // namespace ombrel::desktop
