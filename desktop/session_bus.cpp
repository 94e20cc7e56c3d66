/*
 * Opens a session bus connection and sets its call timeout before handing it over, so callers need
 * not set one.
 */
#include "desktop/session_bus.h"

#include "platform/dbus/connection.h"

namespace ombrel::desktop {

Result<platform::dbus::Bus> connect_session_bus() {
    auto bus = platform::dbus::open_session_bus();
    if (!bus) return make_error("cannot connect to the session bus: " + bus.error());
    sd_bus_set_method_call_timeout(bus.value().get(), kBusCallTimeoutMicroseconds);
    return bus;
}

}  // namespace ombrel::desktop
