#include "tests/support/private_session_bus.h"

namespace ombrel::testing {

std::string private_bus_config(const std::string& address) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>" +
           address +
           "</listen>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

PrivateSessionBus::PrivateSessionBus() {
    const auto config = dir_.path() / "bus.conf";
    write_file(config, private_bus_config("unix:path=" + (dir_.path() / "bus").string()));
    // Quiet: in containers it warns that it cannot raise its file limit.
    daemon_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                 "--print-address=1"},
        true);
    address_ = daemon_->read_line();  // printed once the bus listens
    env_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_);
}

}  // namespace ombrel::testing
