#include "desktop/setter_xwallpaper.h"

#include "desktop/desktop_environment.h"
#include "desktop/setter_program.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kTool = "xwallpaper";

Status set_root_picture(const std::string& path) {
    auto program = find_setter_program(kTool);
    if (!program) return program.error_record();
    auto done = run_setter_program(kTool, program.value(), {"--zoom", path});
    if (!done) return done.error_record();
    log_setter_success(kTool);
    return {};
}

}  // namespace

SetterMethod xwallpaper_setter() { return {"xwallpaper", true, plain_x11_probe, set_root_picture}; }

}  // namespace ombrel::desktop
