#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/repeat_limit.h"
#include "base/result.h"
#include "platform/dbus/handles.h"
#include "shell/sni/retry_schedule.h"

namespace ombrel::shell::sni {

// The WARN line when no StatusNotifierWatcher answers the first registration.
inline constexpr const char* kNoWatcherWarning =
    "No StatusNotifierWatcher on the session bus; the tray icon will appear when one starts";
// The WARN line when the quick tries are spent; {} is the slow pace in seconds.
inline constexpr const char* kKeepsDroppingWarning =
    "The StatusNotifierWatcher keeps dropping the tray icon; registering it again every {} s until it stays";
// The INFO line when a slow try has stayed registered.
inline constexpr const char* kBackLine = "The tray icon is back: the StatusNotifierWatcher has kept it";

// Keeps the item registered with org.kde.StatusNotifierWatcher: once at start,
// again each time the watcher's name gets a new owner (a panel that starts or
// restarts), and again later when the watcher says it dropped the item (some
// hosts drop an item that answers them too fast), at the pace of `RetryPace`,
// for as long as the watcher is there. Calls are asynchronous: their answers
// arrive in the loop, which also calls on_time once deadline() has passed.
class WatcherRegistration {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

    explicit WatcherRegistration(const RetryPace& pace = {}) : pace_(pace), retries_(pace) {}

    // Watches the watcher, then registers `item_name`. Must outlive `bus`'s processing.
    Status start(sd_bus* bus, std::string item_name);

    // When on_time has something to do: a registration waits to be sent, or a
    // slow try waits to be seen staying; nothing when neither does.
    std::optional<Clock::time_point> deadline() const;
    // Sends the waiting registration once its time has come, and says the icon is
    // back once a slow try has stayed registered.
    void on_time(Clock::time_point now);

private:
    static int on_owner_changed(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int on_unregistered(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int on_reply(sd_bus_message* m, void* userdata, sd_bus_error* error);
    // Whether a service string of the watcher's signals means this item: its
    // name or unique name, alone or followed by an object path.
    bool names_this_item(const std::string& service) const;
    void register_item_or_warn();
    void warn_refused(const std::string& reason);
    Status register_item();
    // Forgets every try and wait: a new watcher, or none.
    void start_afresh();
    void retry_slowly(Clock::time_point now) { retry_at_ = now + pace_.slow; }

    sd_bus* bus_ = nullptr;
    std::string item_name_;
    bool warned_ = false;
    RetryPace pace_;
    RetrySchedule retries_;
    std::optional<Clock::time_point> retry_at_;
    // The quick tries are spent: the item registers at the slow pace until one stays.
    bool slow_ = false;
    // When the slow try that the watcher answered counts as kept.
    std::optional<Clock::time_point> kept_at_;
    // A watcher whose owner changes many times a second, refusing each
    // registration, would otherwise fill the log.
    RepeatLimit refused_warnings_;
    RepeatLimit dropping_warnings_;
    platform::dbus::Slot owner_match_;
    platform::dbus::Slot unregistered_match_;
    platform::dbus::Slot pending_call_;
};

}  // namespace ombrel::shell::sni
