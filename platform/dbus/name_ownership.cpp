#include "platform/dbus/name_ownership.h"

#include <cerrno>

#include "platform/dbus/connection.h"

namespace ombrel::platform::dbus {

Result<NameClaim> claim_bus_name(sd_bus* bus, const std::string& name) {
    const int claimed = sd_bus_request_name(bus, name.c_str(), 0);
    if (claimed == -EEXIST) return NameClaim::taken;
    if (claimed < 0) return make_error(bus_error_text(claimed));
    return NameClaim::owned;
}

Result<Slot> watch_name_owner(sd_bus* bus, const std::string& name, sd_bus_message_handler_t on_change,
                              void* userdata) {
    // sd_bus_match_signal takes no argument filter, and without arg0 the bus would
    // send every name change of the session, waking an idle process each time.
    const std::string rule =
        "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
        "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
        name + "'";
    Slot slot;
    const int r = sd_bus_add_match(bus, slot.out(), rule.c_str(), on_change, userdata);
    if (r < 0) return make_error(bus_error_text(r));
    return slot;
}

}  // namespace ombrel::platform::dbus
