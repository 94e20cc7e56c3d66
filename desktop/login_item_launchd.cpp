#include "desktop/login_item_launchd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "base/format.h"
#include "base/log.h"
#include "base/utf8.h"
#include "desktop/launch_agent_approval.h"
#include "platform/file_io.h"
#include "platform/host_system.h"

namespace ombrel::desktop {

namespace {

std::string code_point_text(std::uint32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// XML 1.0's Char production, for characters that decode.
bool is_xml_char(std::uint32_t cp) {
    if (cp == 0x9 || cp == 0xA || cp == 0xD) return true;
    if (cp < 0x20) return false;
    return cp != 0xFFFE && cp != 0xFFFF;
}

// Escapes text as XML character data. A string read from the file system may hold
// bytes no XML document can carry; those are refused rather than written into an
// ill-formed file.
Status append_escaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const char32_t cp = decode_utf8_char(text, i, length);
        if (cp == kInvalidCodePoint) return make_error("cannot store text that is not valid UTF-8 in a property list");
        if (!is_xml_char(cp))
            return make_error(format_message("cannot store {} in a property list", code_point_text(cp)));
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\r': out += "&#13;"; break;  // a raw CR would be read back as LF
            default: out.append(text.substr(i, length));
        }
        i += length;
    }
    return {};
}

}  // namespace

Result<std::string> launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments,
                                       const std::string& bundle_id) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>Label</key>\n"
        "\t<string>";
    if (auto ok = append_escaped(out, label); !ok) return ok.error_record();
    out += "</string>\n\t<key>ProgramArguments</key>\n\t<array>\n";
    for (const auto& argument : program_arguments) {
        out += "\t\t<string>";
        if (auto ok = append_escaped(out, argument); !ok) return ok.error_record();
        out += "</string>\n";
    }
    out += "\t</array>\n";
    if (!bundle_id.empty()) {
        out += "\t<key>AssociatedBundleIdentifiers</key>\n\t<array>\n\t\t<string>";
        if (auto ok = append_escaped(out, bundle_id); !ok) return ok.error_record();
        out += "</string>\n\t</array>\n";
    }
    out +=
        "\t<key>RunAtLoad</key>\n"
        "\t<true/>\n"
        "</dict>\n"
        "</plist>\n";
    return out;
}

std::optional<std::string> launch_agent_program(std::string_view plist) {
    constexpr std::string_view kKey = "<key>ProgramArguments</key>";
    const std::size_t key = plist.find(kKey);
    if (key == std::string_view::npos) return std::nullopt;
    std::size_t at = plist.find_first_not_of(" \t\r\n", key + kKey.size());
    constexpr std::string_view kArray = "<array>";
    constexpr std::string_view kString = "<string>";
    if (at == std::string_view::npos || plist.compare(at, kArray.size(), kArray) != 0) return std::nullopt;
    at = plist.find_first_not_of(" \t\r\n", at + kArray.size());
    if (at == std::string_view::npos || plist.compare(at, kString.size(), kString) != 0) return std::nullopt;
    at += kString.size();
    const std::size_t end = plist.find("</string>", at);
    if (end == std::string_view::npos) return std::nullopt;

    // The entities this file's writer uses, and XML's numeric ones below 128.
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view raw = plist.substr(at, end - at);
    std::string text;
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            text += raw[i++];
            continue;
        }
        const std::size_t semicolon = raw.find(';', i);
        if (semicolon == std::string_view::npos) return std::nullopt;
        const std::string_view entity = raw.substr(i, semicolon + 1 - i);
        bool known = false;
        for (const auto& [name, character] : kEntities)
            if (entity == name) {
                text += character;
                known = true;
            }
        if (!known && entity.size() > 3 && entity[1] == '#') {
            int code = 0;
            for (const char digit : entity.substr(2, entity.size() - 3)) {
                if (digit < '0' || digit > '9' || code > 127) return std::nullopt;
                code = code * 10 + (digit - '0');
            }
            if (code == 0 || code > 127) return std::nullopt;
            text += static_cast<char>(code);
            known = true;
        }
        if (!known) return std::nullopt;
        i = semicolon + 1;
    }
    return text;
}

Result<std::string> launch_agent_file_path(const LoginEntry& entry) {
    auto home = platform::user_home_directory();
    if (!home) return home.error_record();
    return home.value() + "/Library/LaunchAgents/" + entry.name + ".plist";
}

namespace {

// macOS runs an app that was opened from a disk image or a download folder,
// without being moved, from a random read-only copy under a folder named
// "AppTranslocation"; that path is gone at the next login.
bool is_translocated(std::string_view program) {
    constexpr std::string_view kFolder = "AppTranslocation";
    for (std::size_t at = program.find(kFolder); at != std::string_view::npos; at = program.find(kFolder, at + 1)) {
        const bool starts_component = at == 0 || program[at - 1] == '/';
        const std::size_t after = at + kFolder.size();
        const bool ends_component = after == program.size() || program[after] == '/';
        if (starts_component && ends_component) return true;
    }
    return false;
}

// A mounted disk image (or any other volume that may be gone at the next login).
bool runs_from_volume(std::string_view program) { return program.starts_with("/Volumes/"); }

Status enable_agent(const LoginEntry& entry) {
    const std::string& program = entry.program_path;
    // First: a copy that will be gone says where the app belongs, whatever else is wrong.
    if (is_translocated(program)) return make_error(kTranslocatedAppError);
    if (runs_from_volume(program)) return make_error(kMountedVolumeAppError);
    if (!platform::path_exists(program)) return make_error(format_message("app path doesn't exist: {}", program));
    if (program.empty() || program[0] != '/')
        return make_error(format_message("app path is not absolute: {}", program));

    auto home = platform::user_home_directory();
    if (!home) return home.error_record();

    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), entry.extra_arguments.begin(), entry.extra_arguments.end());
    auto content = launch_agent_plist(entry.name, arguments, entry.id);
    if (!content) return content.error_record();

    // Only the LaunchAgents folder itself is created; a missing Library is an error.
    const std::string folder = home.value() + "/Library/LaunchAgents";
    if (!platform::path_exists(folder) && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return platform::os_error(errno);

    // Replaced as a whole: an interrupted write must not leave launchd a
    // truncated agent, nor the menu a file that counts as enabled.
    const std::string path = folder + "/" + entry.name + ".plist";
    if (auto written = platform::replace_file_atomically(path, content.value()); !written) return written;
    // Rewriting the file does not switch the agent back on where the user switched it off: only
    // System Settings can. The file stays, so that it runs once the user allows it there.
    if (launch_agent_approval(path) == AgentApproval::switched_off) return make_refused(kLoginItemSwitchedOffError);
    return {};
}

// From macOS 13, an agent the user switched off in System Settings does not run whatever its file says.
bool allowed_to_run(const std::string& path) {
    if (launch_agent_approval(path) != AgentApproval::switched_off) return true;
    LOG_WARN(
        "Launch at login is switched off in System Settings: allow it under General > Login Items > "
        "Allow in the Background");
    return false;
}

// An agent of this app that starts another copy (the app was moved since it was switched on) is
// pointed at this one, unless this copy is itself the one that will be gone: translocated, or on a
// mounted volume. Returns the program the agent starts now (nullopt: no agent, or one not read).
std::optional<std::string> repair_agent(const LoginEntry& entry, const std::string& path) {
    auto text = platform::read_whole_file(path);
    if (!text) return std::nullopt;
    auto program = launch_agent_program(text.value());
    if (!program || *program == entry.program_path) return program;
    if (is_translocated(entry.program_path) || runs_from_volume(entry.program_path)) {
        LOG_WARN("Launch agent left starting {}: this copy runs from {}, which is gone at the next login", *program,
                 entry.program_path);
        return program;
    }
    if (auto rewritten = enable_agent(entry); !rewritten) {
        LOG_ERROR("Failed to point the launch agent at this app: {}", rewritten.error());
        return program;
    }
    LOG_INFO("Launch agent pointed at {} (it started {})", entry.program_path, *program);
    return entry.program_path;
}

// On when the agent exists, starts this very copy (repaired first when it names another one) and, from
// macOS 13, the system lets it run.
Result<bool> agent_is_enabled(const LoginEntry& entry) {
    auto path = launch_agent_file_path(entry);
    if (!path) return path.error_record();
    if (!platform::path_exists(path.value())) return false;
    const auto program = repair_agent(entry, path.value());
    return program == entry.program_path && allowed_to_run(path.value());
}

Status disable_agent(const LoginEntry& entry) {
    auto path = launch_agent_file_path(entry);
    if (!path) return path.error_record();
    if (!platform::path_exists(path.value())) return {};
    if (::unlink(path.value().c_str()) != 0) return platform::os_error(errno);
    return {};
}

}  // namespace

LoginItemMethod launchd_login_item() { return {always_applies, agent_is_enabled, enable_agent, disable_agent}; }

}  // namespace ombrel::desktop
