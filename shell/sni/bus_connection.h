#pragma once

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::shell::sni {

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
// One connection to a message bus, closed (after flushing) with its owner.
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct SlotReleaser {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
// A registration on the bus (exported object, match, pending call), undone with its owner.
using Slot = std::unique_ptr<sd_bus_slot, SlotReleaser>;

// Connects to the user's session bus ($DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus) and says hello, so a missing or refusing bus shows here.
Result<Bus> open_session_bus();

enum class NameClaim { owned, taken };

// Asks for a well-known name without queueing for it: `taken` when another
// connection already owns it.
Result<NameClaim> claim_bus_name(sd_bus* bus, const std::string& name);

// A well-known bus name made from a reverse-DNS identifier: characters a bus name
// cannot hold become '_', and an element that would start with a digit gets a
// leading '_'. Empty elements are dropped; a single element gets an "app." prefix.
std::string bus_name_from_identifier(std::string_view identifier);

// The name a StatusNotifierItem owns: org.kde.StatusNotifierItem-<pid>-<n>.
std::string item_bus_name(pid_t pid, int serial);

// The text of a negative sd-bus return value (an errno).
std::string bus_error_text(int negative_errno);

}  // namespace ombrel::shell::sni
