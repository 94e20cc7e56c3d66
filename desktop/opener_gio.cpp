/*
 * Opens a URL by running gio from PATH, and answers unavailable when it is absent so that
 * first_applicable can try the next method.
 */
#include "desktop/opener_gio.h"

#include "desktop/opener_launcher.h"
#include "desktop/program_search.h"

namespace ombrel::desktop {
namespace {

constexpr const char* kProgram = "gio";

Status gio_probe() {
    if (find_program(kProgram)) return {};
    return make_unavailable("gio not found on PATH");
}

Status open_with_gio(const std::string& url) {
    // The probe hands no path on, so the search runs again here.
    const auto program = find_program(kProgram);
    if (!program) return make_unavailable("gio not found on PATH");
    return run_launcher(*program, {"open", url});
}

}  // namespace

UrlOpenerMethod gio_opener() { return {"gio", true, gio_probe, open_with_gio}; }

}  // namespace ombrel::desktop
