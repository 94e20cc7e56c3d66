#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "base/result.h"
#include "platform/dbus/handles.h"

// A well-known name on the bus: claiming it, and watching who owns it.
namespace ombrel::platform::dbus {

enum class NameClaim { owned, taken };

// Asks for a well-known name without queueing for it: `taken` when another
// connection already owns it.
Result<NameClaim> claim_bus_name(sd_bus* bus, const std::string& name);

// Calls `on_change` with each NameOwnerChanged(name, old owner, new owner) of the
// bus for `name`, for as long as the returned slot lives.
Result<Slot> watch_name_owner(sd_bus* bus, const std::string& name, sd_bus_message_handler_t on_change, void* userdata);

}  // namespace ombrel::platform::dbus
