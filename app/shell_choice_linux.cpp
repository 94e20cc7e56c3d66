// The Linux edition's shell: the tray icon over D-Bus in a graphical session,
// the console shell otherwise or when asked with --console. One instance per
// user: the session bus name made from the identifier is owned for the whole run;
// without a session bus, the lock file in the data directory is held instead.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/manifest.h"
#include "app/shell_choice.h"
#include "base/log.h"
#include "platform/dbus/connection.h"
#include "platform/dbus/name_ownership.h"
#include "shell/console/console_backend.h"
#include "shell/sni/bus_names.h"
#include "shell/sni/sni_backend.h"
#include "state/single_instance.h"

namespace ombrel {

namespace {

namespace sni = shell::sni;
namespace dbus = platform::dbus;

bool set_and_not_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

ShellChoice console_shell() { return {std::nullopt, std::make_unique<shell::console::ConsoleBackend>()}; }

// The console shell keeps the connection open, never processed, for the rest of
// the run: it still owns the single-instance name.
ShellChoice console_shell_keeping(Result<dbus::Bus>& bus) {
    if (bus) static_cast<void>(std::move(bus).value().release());
    return console_shell();
}

}  // namespace

ShellChoice choose_shell(int argc, char** argv, const DataDirectory& data_directory) {
    const CommandLine command_line = read_command_line(argc, argv);
    if (command_line.exit_status) return {*command_line.exit_status, nullptr};
    const bool console_forced = command_line.console_forced;

    // A bus that does not answer within a few seconds counts as none.
    auto bus = dbus::open_session_bus();
    const std::string bus_problem = bus ? std::string() : bus.error();
    if (bus) {
        const auto name = sni::bus_name_from_identifier(manifest::IDENTIFIER);
        const auto claim = dbus::claim_bus_name(bus.value().get(), name);
        if (claim && claim.value() == dbus::NameClaim::taken) {
            LOG_INFO("{} is already running", manifest::PRODUCT_NAME);
            return {0, nullptr};
        }
        if (!claim) LOG_WARN("Cannot own the bus name {}, so a second instance may start: {}", name, claim.error());
    } else if (claim_single_instance(data_directory) == InstanceClaim::already_running) {
        LOG_INFO("{} is already running", manifest::PRODUCT_NAME);
        return {0, nullptr};
    }

    if (console_forced) return console_shell_keeping(bus);
    if (!set_and_not_empty("WAYLAND_DISPLAY") && !set_and_not_empty("DISPLAY")) {
        LOG_WARN("No graphical session (neither WAYLAND_DISPLAY nor DISPLAY is set); using the console shell");
        return console_shell_keeping(bus);
    }
    if (!bus) {
        LOG_WARN("No session bus ({}); using the console shell", bus_problem);
        return console_shell();
    }
    // The bus goes to the tray: it carries the icon and keeps owning the name.
    sni::ItemDescription description{std::string(manifest::PACKAGE_NAME), std::string(manifest::PRODUCT_NAME),
                                     std::string(manifest::IDENTIFIER)};
    return {std::nullopt, std::make_unique<sni::SniBackend>(std::move(bus).value(), std::move(description))};
}

}  // namespace ombrel
