#include "platform/dbus/name_ownership.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dbus/connection.h"

namespace ombrel::platform::dbus {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";

}  // namespace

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

bool sent_by_bus(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    return sender != nullptr && std::strcmp(sender, kBusName) == 0;
}

Status NameOwner::follow(sd_bus* bus, const std::string& name) {
    stop();
    auto match = watch_name_owner(bus, name, on_owner_changed, this);
    if (!match) return match.error_record();
    BusError error;
    Message reply;
    const int r = sd_bus_call_method(bus, kBusName, "/org/freedesktop/DBus", kBusName, "GetNameOwner", error.get(),
                                     reply.out(), "s", name.c_str());
    const char* owner = nullptr;
    if (r >= 0) {
        const int read = sd_bus_message_read(reply.get(), "s", &owner);
        if (read < 0) return make_error(bus_error_text(read));
    } else if (!error.has_name("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return make_error(bus_error_text(r, error.get()));
    }
    // A change the bus announced before this answer is handled after it, and moves the owner on.
    name_ = name;
    owner_ = owner != nullptr ? owner : "";
    match_ = std::move(match).value();
    return {};
}

void NameOwner::stop() {
    match_.reset();
    name_.clear();
    owner_.clear();
}

bool NameOwner::sent_by_owner(sd_bus_message* message) const {
    const char* sender = sd_bus_message_get_sender(message);
    return !owner_.empty() && sender != nullptr && owner_ == sender;
}

int NameOwner::on_owner_changed(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (!sent_by_bus(message) || sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    auto& followed = *static_cast<NameOwner*>(self);
    if (name == nullptr || followed.name_ != name) return 0;
    followed.owner_ = new_owner != nullptr ? new_owner : "";
    return 0;
}

}  // namespace ombrel::platform::dbus
