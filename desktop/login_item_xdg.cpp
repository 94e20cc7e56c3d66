#include "desktop/login_item_xdg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/format.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "platform/file_io.h"
#include "platform/host_system.h"

namespace ombrel::desktop {
namespace {

std::optional<std::string> absolute_config_home() {
    const char* value = std::getenv("XDG_CONFIG_HOME");
    if (value == nullptr || value[0] != '/') return std::nullopt;  // a relative value is to be ignored
    return std::string(value);
}

Result<std::string> autostart_folder() {
    if (auto config = absolute_config_home()) return *config + "/autostart";
    auto home = platform::user_home_directory();
    if (!home) return home.error_record();
    return home.value() + "/.config/autostart";
}

// Refuses what a desktop-file value cannot hold: control characters (line
// breaks would end the value) and bytes that are not UTF-8.
Status check_storable(std::string_view text) {
    if (!is_valid_utf8(text)) return make_error("cannot store text that is not valid UTF-8 in an autostart entry");
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return make_error(format_message("cannot store {} in an autostart entry", code));
        }
    }
    return {};
}

// A desktop-file string value: the backslash is its one escape character here.
std::string string_value(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool is_reserved(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '"':
        case '\'':
        case '\\':
        case '>':
        case '<':
        case '~':
        case '|':
        case '&':
        case ';':
        case '$':
        case '*':
        case '?':
        case '#':
        case '(':
        case ')':
        case '`': return true;
        default: return false;
    }
}

std::string exec_argument(std::string_view argument) {
    bool quote = argument.empty();
    for (const char c : argument) quote = quote || is_reserved(c);
    std::string out;
    if (quote) out.push_back('"');
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
        if (c == '%') out.push_back('%');  // a literal percent sign, not a field code
        out.push_back(c);
    }
    if (quote) out.push_back('"');
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

Status autostart_probe() {
    if (auto folder = autostart_folder(); !folder) return make_unavailable(folder.error());
    return {};
}

// The entry written here is a few hundred bytes; a desktop's own edits add translations at most.
constexpr std::size_t kAutostartEntryLimitBytes = std::size_t{64} * 1024;

Result<bool> entry_is_enabled(const LoginEntry& entry) {
    auto path = autostart_file_path(entry);
    if (!path) return path.error_record();
    struct stat info {};
    if (::stat(path.value().c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return platform::os_error(errno);
    }
    auto text = platform::read_small_file(path.value(), kAutostartEntryLimitBytes);
    if (!text) return text.error_record();
    return autostart_entry_enabled(text.value());
}

// What the Exec rules can write but the programs that start autostart entries
// cannot take in a program's path. GLib (2.74) and systemd's autostart
// generator (252) look for the program before they expand field codes, so a
// `%` (written `%%`) names no file; systemd refuses an executable whose path
// holds a quote or a backslash, and reads `\$` and `` \` `` (the escapes the
// Exec rules ask for inside quotes) as a backslash and the character.
constexpr std::string_view kUnstartableInPath = "%\\'\"$`";

Status enable_entry(const LoginEntry& entry) {
    const std::string& program = entry.program_path;
    if (!platform::path_exists(program)) return make_error(format_message("app path doesn't exist: {}", program));
    if (program.empty() || program[0] != '/')
        return make_error(format_message("app path is not absolute: {}", program));
    if (program.find_first_of(kUnstartableInPath) != std::string::npos)
        return make_error(format_message(
            "cannot start {} at login: desktops do not accept a program path with any of % \\ ' \" $ `", program));

    auto path = autostart_file_path(entry);
    if (!path) return path.error_record();
    auto text = autostart_entry_text(entry);
    if (!text) return text.error_record();
    auto folder = autostart_folder();
    if (!folder) return folder.error_record();
    if (auto made = platform::create_directories(folder.value()); !made) return made;
    return platform::replace_file_atomically(path.value(), text.value());
}

Status disable_entry(const LoginEntry& entry) {
    auto path = autostart_file_path(entry);
    if (!path) return path.error_record();
    if (::unlink(path.value().c_str()) != 0 && errno != ENOENT) return platform::os_error(errno);
    return {};
}

}  // namespace

Result<std::string> autostart_file_path(const LoginEntry& entry) {
    if (entry.id.empty() || entry.id.find('/') != std::string::npos)
        return make_error(
            format_message("cannot name an autostart entry after the identifier {}", quote_bytes(entry.id)));
    auto folder = autostart_folder();
    if (!folder) return folder.error_record();
    return folder.value() + "/" + entry.id + ".desktop";
}

Result<std::string> desktop_entry_exec(const std::vector<std::string>& arguments) {
    std::string command;
    for (const auto& argument : arguments) {
        if (auto ok = check_storable(argument); !ok) return ok.error_record();
        if (!command.empty()) command.push_back(' ');
        command += exec_argument(argument);
    }
    return string_value(command);
}

Result<std::string> autostart_entry_text(const LoginEntry& entry) {
    std::vector<std::string> command{entry.program_path};
    command.insert(command.end(), entry.extra_arguments.begin(), entry.extra_arguments.end());
    auto exec = desktop_entry_exec(command);
    if (!exec) return exec.error_record();
    for (const std::string* text : {&entry.name, &entry.id})
        if (auto ok = check_storable(*text); !ok) return ok.error_record();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           string_value(entry.name) + "\nExec=" + exec.value() + "\nTryExec=" + string_value(entry.program_path) +
           "\nIcon=" + string_value(entry.id) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_entry_enabled(std::string_view text) {
    bool in_main_group = false;
    bool hidden = false;  // a key given twice counts with its last value, as desktop-file readers take it
    bool switched_off = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!in_main_group || equals == std::string_view::npos) continue;
        const std::string_view key = trim_blanks(line.substr(0, equals));
        const std::string_view value = trim_blanks(line.substr(equals + 1));
        if (key == "Hidden") hidden = value == "true";
        if (key == "X-GNOME-Autostart-enabled") switched_off = value == "false";
    }
    return !hidden && !switched_off;
}

LoginItemMethod xdg_autostart_login_item() { return {autostart_probe, entry_is_enabled, enable_entry, disable_entry}; }

}  // namespace ombrel::desktop
