// The Linux edition's shell: the tray icon over D-Bus in a graphical session,
// the console shell otherwise or when asked with --console. One instance per
// user: the session bus name made from the identifier is owned for the whole run.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/manifest.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "platform/dbus/bus_open.h"
#include "platform/dbus/name_claim.h"
#include "shell/console/console_backend.h"
#include "shell/sni/bus_names.h"
#include "shell/sni/sni_backend.h"

namespace ombrel {

namespace {

namespace sni = shell::sni;
namespace dbus = platform::dbus;

struct ShellDecision {
    bool tray = false;
    // Owns the single-instance name for the life of the process; with the tray it
    // also carries the icon. Empty when there is no session bus.
    std::optional<dbus::Bus> bus;
};

ShellDecision& decision() {
    static ShellDecision chosen;
    return chosen;
}

bool set_and_not_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

void print_usage(std::FILE* out) {
    std::fprintf(out, "Usage: %.*s [--console]\n", static_cast<int>(manifest::PACKAGE_NAME.size()),
                 manifest::PACKAGE_NAME.data());
}

}  // namespace

std::optional<int> prepare_shell(int argc, char** argv) {
    bool console_forced = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--console") {
            console_forced = true;
        } else if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "%.*s: unknown option '%s'\n", static_cast<int>(manifest::PACKAGE_NAME.size()),
                         manifest::PACKAGE_NAME.data(), argv[i]);
            print_usage(stderr);
            return 2;
        }
    }

    auto& chosen = decision();
    // A bus that does not answer within a few seconds counts as none.
    auto bus = dbus::open_session_bus();
    const std::string bus_problem = bus ? std::string() : bus.error();
    if (bus) {
        const auto name = sni::bus_name_from_identifier(manifest::IDENTIFIER);
        const auto claim = dbus::claim_bus_name(bus.value().get(), name);
        if (claim && claim.value() == dbus::NameClaim::taken) {
            LOG_INFO("{} is already running", manifest::PRODUCT_NAME);
            return 0;
        }
        if (!claim) LOG_WARN("Cannot own the bus name {}, so a second instance may start: {}", name, claim.error());
        chosen.bus = std::move(bus).value();
    }

    if (console_forced) return std::nullopt;
    if (!set_and_not_empty("WAYLAND_DISPLAY") && !set_and_not_empty("DISPLAY")) {
        LOG_WARN("No graphical session (neither WAYLAND_DISPLAY nor DISPLAY is set); using the console shell");
        return std::nullopt;
    }
    if (!chosen.bus) {
        LOG_WARN("No session bus ({}); using the console shell", bus_problem);
        return std::nullopt;
    }
    chosen.tray = true;
    return std::nullopt;
}

std::unique_ptr<shell::Backend> make_shell_backend() {
    auto& chosen = decision();
    if (!chosen.tray) return std::make_unique<shell::console::ConsoleBackend>();
    chosen.tray = false;  // the bus goes to the one backend
    sni::ItemDescription description{std::string(manifest::PACKAGE_NAME), std::string(manifest::PRODUCT_NAME)};
    auto backend = std::make_unique<sni::SniBackend>(std::move(*chosen.bus), std::move(description));
    chosen.bus.reset();
    return backend;
}

}  // namespace ombrel
