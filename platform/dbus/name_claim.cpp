#include "platform/dbus/name_claim.h"

#include <cerrno>

#include "platform/dbus/bus_error_text.h"

namespace ombrel::platform::dbus {

Result<NameClaim> claim_bus_name(sd_bus* bus, const std::string& name) {
    const int claimed = sd_bus_request_name(bus, name.c_str(), 0);
    if (claimed == -EEXIST) return NameClaim::taken;
    if (claimed < 0) return make_error(bus_error_text(claimed));
    return NameClaim::owned;
}

}  // namespace ombrel::platform::dbus
