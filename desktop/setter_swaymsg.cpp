#include "desktop/setter_swaymsg.h"

#include "desktop/desktop_environment.h"
#include "desktop/picture_program.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "swaymsg";

Status sway_probe() {
    if (read_desktop_environment().sway_socket) return {};
    return make_unavailable("SWAYSOCK is not set");
}

// Characters written outside the single quotes, each after a backslash: the
// quote characters (which would end a quoted part at one level or the other),
// `$` (sway's variables) and the space (sway inserts a backslash between two
// spaces before it expands the path).
bool escaped_outside_quotes(char c) { return c == '\'' || c == '"' || c == '$' || c == ' '; }

Status set_sway_picture(const std::string& path) {
    auto program = find_setter_program(kTool);
    if (!program) return program.error_record();
    auto file = sway_path_argument(path);
    if (!file) return setter_failure(kTool, file.error());
    auto done = run_setter_program(kTool, program.value(), {"output", "*", "bg", file.value(), "fill"});
    if (!done) return done.error_record();
    log_setter_success(kTool);
    return {};
}

}  // namespace

Result<std::string> sway_path_argument(const std::string& path) {
    if (path.find('\n') != std::string::npos) return make_error("sway cannot take a path with a line break");
    std::string word = "\"";
    bool quoted = false;
    for (const char c : path) {
        if (escaped_outside_quotes(c)) {
            if (quoted) word.push_back('\'');
            quoted = false;
            word.push_back('\\');
        } else if (!quoted) {
            word.push_back('\'');
            quoted = true;
        }
        word.push_back(c);
    }
    if (quoted) word.push_back('\'');
    word.push_back('"');
    return word;
}

SetterMethod swaymsg_setter() { return {sway_probe, set_sway_picture}; }

}  // namespace ombrel::desktop
