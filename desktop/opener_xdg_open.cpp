/*
 * Opens a URL by running xdg-open from PATH, and answers unavailable when it is absent so that
 * first_applicable can try the next method.
 */
#include "desktop/opener_xdg_open.h"

#include "desktop/opener_launcher.h"
#include "desktop/program_search.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kProgram = "xdg-open";

Status xdg_open_probe() {
    if (find_program(kProgram)) return {};
    return make_unavailable("xdg-open not found on PATH");
}

Status open_with_xdg_open(const std::string& url) {
    // This second search supplies the path to run, since the probe returns only a status.
    const auto program = find_program(kProgram);
    if (!program) return make_unavailable("xdg-open not found on PATH");
    return run_launcher(*program, {url});
}

}  // namespace

UrlOpenerMethod xdg_open_opener() { return {"xdg-open", true, xdg_open_probe, open_with_xdg_open}; }

}  // namespace ombrel::desktop
