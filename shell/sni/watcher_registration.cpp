#include "shell/sni/watcher_registration.h"

#include <cstring>
#include <utility>

#include "base/log.h"

namespace ombrel::shell::sni {

Status WatcherRegistration::start(sd_bus* bus, std::string item_name) {
    bus_ = bus;
    item_name_ = std::move(item_name);
    // The match is in place before the first call, so a watcher that appears in
    // between is not missed.
    const std::string rule = std::string(
                                 "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                 "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                             kWatcherName + "'";
    sd_bus_slot* slot = nullptr;
    const int r = sd_bus_add_match(bus, &slot, rule.c_str(), on_owner_changed, this);
    if (r < 0) return make_error(bus_error_text(r));
    owner_match_.reset(slot);
    return register_item();
}

Status WatcherRegistration::register_item() {
    sd_bus_slot* slot = nullptr;
    const int r = sd_bus_call_method_async(bus_, &slot, kWatcherName, "/StatusNotifierWatcher", kWatcherName,
                                           "RegisterStatusNotifierItem", on_reply, this, "s", item_name_.c_str());
    if (r < 0) return make_error(bus_error_text(r));
    pending_call_.reset(slot);  // a call still waiting for its answer is dropped
    return {};
}

int WatcherRegistration::on_owner_changed(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
    auto& self = *static_cast<WatcherRegistration*>(userdata);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    if (new_owner == nullptr || *new_owner == '\0') return 0;  // the watcher went away: wait for the next
    const auto registered = self.register_item();
    if (!registered) LOG_WARN("Cannot register the tray icon with the StatusNotifierWatcher: {}", registered.error());
    return 0;
}

int WatcherRegistration::on_reply(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
    auto& self = *static_cast<WatcherRegistration*>(userdata);
    self.pending_call_.reset();
    const sd_bus_error* failure = sd_bus_message_get_error(m);
    if (failure == nullptr) return 0;
    const bool absent = sd_bus_error_has_names(failure, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    if (absent) {
        // Said once: the icon appears by itself when a watcher starts.
        if (!self.warned_) LOG_WARN("{}", kNoWatcherWarning);
        self.warned_ = true;
        return 0;
    }
    LOG_WARN("Cannot register the tray icon with the StatusNotifierWatcher: {}",
             failure->message ? failure->message : failure->name);
    return 0;
}

}  // namespace ombrel::shell::sni
