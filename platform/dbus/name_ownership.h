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
// bus for `name`, for as long as the returned slot lives. The match names the bus
// as the sender, but any client may send such a signal straight to this
// connection: a handler that trusts what it says checks sent_by_bus() first.
Result<Slot> watch_name_owner(sd_bus* bus, const std::string& name, sd_bus_message_handler_t on_change, void* userdata);

// Whether the bus itself sent `message`. The bus writes every message's sender,
// and no client can own the bus's own name.
bool sent_by_bus(sd_bus_message* message);

// The unique name that owns a well-known name now, followed through the bus's
// NameOwnerChanged signals. A match on a well-known sender lets through a signal
// that any other client sends straight to this connection, so a service's
// signals are trusted only when sent_by_owner() says so.
class NameOwner {
public:
    NameOwner() = default;
    NameOwner(const NameOwner&) = delete;
    NameOwner& operator=(const NameOwner&) = delete;

    // Starts following `name` on `bus`: the match is in place before the owner is
    // asked for, so a change in between is not missed. No owner yet (a service
    // started on demand) is no error. Fails when the match cannot be added or the
    // bus does not answer.
    Status follow(sd_bus* bus, const std::string& name);
    // Stops following, as when the bus has gone.
    void stop();

    // Whether `message` came from the connection that owns the name now.
    bool sent_by_owner(sd_bus_message* message) const;

private:
    static int on_owner_changed(sd_bus_message* message, void* self, sd_bus_error* error);

    std::string name_;
    std::string owner_;  // a unique name, empty while nobody owns the name
    Slot match_;
};

}  // namespace ombrel::platform::dbus
