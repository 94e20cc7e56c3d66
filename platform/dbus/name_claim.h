#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "base/result.h"

namespace ombrel::platform::dbus {

enum class NameClaim { owned, taken };

// Asks for a well-known name without queueing for it: `taken` when another
// connection already owns it.
Result<NameClaim> claim_bus_name(sd_bus* bus, const std::string& name);

}  // namespace ombrel::platform::dbus
