#include "shell/sni/watcher_registration.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "base/log.h"
#include "platform/dbus/connection.h"
#include "platform/dbus/name_ownership.h"

namespace ombrel::shell::sni {

namespace {

using platform::dbus::bus_error_text;

// Watchers name an item by its bus name alone or followed by its path, directly
// ("<name>/StatusNotifierItem", KDE) or after an @ ("<name>@/StatusNotifierItem", GNOME).
bool is_name_or_name_and_path(std::string_view service, std::string_view name) {
    if (name.empty() || !service.starts_with(name)) return false;
    if (service.size() == name.size()) return true;
    const std::string_view rest = service.substr(name.size());
    return rest.starts_with('/') || rest.starts_with("@/");
}

}  // namespace

Status WatcherRegistration::start(sd_bus* bus, std::string item_name) {
    bus_ = bus;
    item_name_ = std::move(item_name);
    // The matches are in place before the first call, so a watcher that appears
    // or answers in between is not missed.
    auto owner = platform::dbus::watch_name_owner(bus, kWatcherName, on_owner_changed, this);
    if (!owner) return owner.error_record();
    owner_match_ = std::move(owner).value();
    const int r = sd_bus_match_signal(bus, unregistered_match_.out(), kWatcherName, kWatcherPath, kWatcherName,
                                      "StatusNotifierItemUnregistered", on_unregistered, this);
    if (r < 0) return make_error(bus_error_text(r));
    return register_item();
}

std::optional<WatcherRegistration::Clock::time_point> WatcherRegistration::deadline() const {
    if (retry_at_ && kept_at_) return std::min(*retry_at_, *kept_at_);
    return retry_at_ ? retry_at_ : kept_at_;
}

void WatcherRegistration::on_time(Clock::time_point now) {
    if (kept_at_ && now >= *kept_at_) {
        kept_at_.reset();
        slow_ = false;
        retries_.reset();
        LOG_INFO("{}", kBackLine);
    }
    if (!retry_at_ || now < *retry_at_) return;
    retry_at_.reset();
    const auto registered = register_item();
    if (registered) return;
    warn_refused(registered.error());
    if (slow_) retry_slowly(now);
}

void WatcherRegistration::start_afresh() {
    retries_.reset();
    retry_at_.reset();
    kept_at_.reset();
    slow_ = false;
}

Status WatcherRegistration::register_item() {
    const int r = sd_bus_call_method_async(bus_, pending_call_.out(), kWatcherName, kWatcherPath, kWatcherName,
                                           "RegisterStatusNotifierItem", on_reply, this, "s", item_name_.c_str());
    if (r < 0) return make_error(bus_error_text(r));
    return {};
}

void WatcherRegistration::register_item_or_warn() {
    const auto registered = register_item();
    if (!registered) warn_refused(registered.error());
}

void WatcherRegistration::warn_refused(const std::string& reason) {
    warn_within(refused_warnings_,
                format_message("Cannot register the tray icon with the StatusNotifierWatcher: {}", reason));
}

bool WatcherRegistration::names_this_item(const std::string& service) const {
    const char* unique = nullptr;
    if (is_name_or_name_and_path(service, item_name_)) return true;
    return sd_bus_get_unique_name(bus_, &unique) >= 0 && unique != nullptr && is_name_or_name_and_path(service, unique);
}

int WatcherRegistration::on_owner_changed(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
    auto& self = *static_cast<WatcherRegistration*>(userdata);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    // A new watcher starts with a clean slate; while there is none, nothing is sent.
    self.start_afresh();
    if (new_owner == nullptr || *new_owner == '\0') return 0;
    self.register_item_or_warn();
    return 0;
}

int WatcherRegistration::on_unregistered(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
    auto& self = *static_cast<WatcherRegistration*>(userdata);
    const char* service = nullptr;
    if (sd_bus_message_read(m, "s", &service) < 0 || service == nullptr) return 0;
    if (!self.names_this_item(service) || self.retry_at_) return 0;
    const auto now = Clock::now();
    self.kept_at_.reset();
    if (!self.slow_) {
        if (const auto delay = self.retries_.next_delay(now)) {
            self.retry_at_ = now + *delay;
            return 0;
        }
        self.slow_ = true;
        warn_within(
            self.dropping_warnings_,
            format_message(kKeepsDroppingWarning, std::chrono::ceil<std::chrono::seconds>(self.pace_.slow).count()));
    }
    self.retry_slowly(now);
    return 0;
}

int WatcherRegistration::on_reply(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
    auto& self = *static_cast<WatcherRegistration*>(userdata);
    self.pending_call_.reset();
    const sd_bus_error* failure = sd_bus_message_get_error(m);
    if (failure == nullptr) {
        // A slow try the watcher took counts as kept unless it is dropped again soon.
        if (self.slow_ && !self.retry_at_) self.kept_at_ = Clock::now() + self.pace_.settle;
        return 0;
    }
    const bool absent = sd_bus_error_has_names(failure, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    if (absent) {
        // Said once: the icon appears by itself when a watcher starts.
        if (!self.warned_) LOG_WARN("{}", kNoWatcherWarning);
        self.warned_ = true;
        self.start_afresh();
        return 0;
    }
    self.warn_refused(bus_error_text(-EIO, failure));
    // A watcher that is there but will not have the item now may take it later.
    if (self.slow_ && !self.retry_at_) self.retry_slowly(Clock::now());
    return 0;
}

}  // namespace ombrel::shell::sni
