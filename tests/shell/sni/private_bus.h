#pragma once

// A private session bus for one test, a StatusNotifierWatcher played by the test,
// and a client that reads the tray item and its menu the way a panel does.

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbus/handles.h"
#include "shell/sni/menu_layout.h"
#include "shell/sni/pixmaps.h"
#include "tests/support/background_process.h"
#include "tests/support/test_env.h"

namespace ombrel::testing {

using platform::dbus::Bus;
using platform::dbus::Slot;
using shell::sni::MenuValue;
using shell::sni::Pixmap;

constexpr std::chrono::milliseconds kBusTimeout{10000};

// `dbus-daemon --session` listening on a socket in a temporary directory, for the
// object's lifetime.
class PrivateBus {
public:
    PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }
    // A new client connection, hello said.
    Bus connect() const;

private:
    TempDir dir_;
    std::unique_ptr<BackgroundProcess> daemon_;
    std::string address_;
};

// Processes `bus` until `done` holds; false when `timeout` passes first.
bool pump_until(sd_bus* bus, const std::function<bool()>& done, std::chrono::milliseconds timeout = kBusTimeout);

// How a FakeWatcher treats the items that register.
struct WatcherConduct {
    // Registrations after which the item is dropped at once (answered, then
    // StatusNotifierItemUnregistered for it); kEvery for all of them.
    static constexpr int kEvery = -1;
    int drops = 0;
    // What follows the name in the drop signal: nothing, a path as KDE's watcher
    // names items ("/StatusNotifierItem"), or GNOME's "@/StatusNotifierItem".
    std::string drop_suffix{};
    // Before dropping, read every property of the item, as a host sets up its proxy.
    bool read_item_first = false;
    // Answer every registration with an error, as a watcher that will not have the item does.
    bool refuse = false;
    // Called with the registered name before the registration is answered, as a host
    // reads the item the moment it registers. What it throws is kept in hook_failures().
    std::function<void(const std::string& name)> on_registration{};
};

// Owns org.kde.StatusNotifierWatcher on a connection of its own and records every
// RegisterStatusNotifierItem. Destroying it closes the connection, so the name
// loses its owner as when a panel quits.
class FakeWatcher {
public:
    using Clock = std::chrono::steady_clock;

    explicit FakeWatcher(const PrivateBus& bus, WatcherConduct conduct = {});

    // Waits until `count` registrations have arrived in all.
    bool wait_for_registrations(std::size_t count, std::chrono::milliseconds timeout = kBusTimeout);
    // Processes the bus for `period`; registrations arriving meanwhile are recorded.
    void listen_for(std::chrono::milliseconds period);
    // Processes the bus until `done` holds; false when `timeout` passes first.
    bool listen_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kBusTimeout);
    const std::vector<std::string>& registrations() const { return registered_; }
    const std::vector<Clock::time_point>& registration_times() const { return registered_at_; }
    // Properties read from the items before dropping them.
    std::size_t items_read() const { return items_read_; }
    // What on_registration threw, one entry per registration it failed on.
    const std::vector<std::string>& hook_failures() const { return hook_failures_; }

private:
    static int on_register(sd_bus_message* m, void* userdata, sd_bus_error* error);

    Bus bus_;
    Slot object_;
    WatcherConduct conduct_;
    std::vector<std::string> registered_;
    std::vector<Clock::time_point> registered_at_;
    std::size_t items_read_ = 0;
    std::vector<std::string> hook_failures_;
};

// The unique name of the connection that owns `name` on `bus`; empty when none does.
std::string name_owner(const PrivateBus& bus, const std::string& name);

// One menu node as GetLayout gives it.
struct LayoutNode {
    int id = -1;
    std::map<std::string, MenuValue> properties;
    std::vector<LayoutNode> children;
};

using GroupProperties = std::vector<std::pair<int, std::map<std::string, MenuValue>>>;

// Talks to one tray item as a host would, and records LayoutUpdated signals.
class ItemClient {
public:
    ItemClient(const PrivateBus& bus, std::string item_name);

    sd_bus* bus() const { return bus_.get(); }

    // name -> D-Bus signature of every property GetAll returns for `interface` at `path`.
    std::map<std::string, std::string> property_signatures(const std::string& path, const std::string& interface);
    // A property of type `type`: 's' (text) or 'o' (object path).
    std::string string_property(const std::string& path, const std::string& interface, const std::string& name,
                                char type = 's');
    std::vector<Pixmap> pixmap_property(const std::string& name);

    // GetLayout's revision and tree.
    std::pair<std::uint32_t, LayoutNode> layout(int parent = 0, int depth = -1,
                                                const std::vector<std::string>& names = {});
    GroupProperties group_properties(const std::vector<int>& ids, const std::vector<std::string>& names = {});
    // Sends Event(id, event, <i 0>, 0) and waits for its answer; false on an error answer.
    bool send_event(int id, const std::string& event);
    // Sends EventGroup; returns the ids the item did not know.
    std::vector<std::int32_t> send_event_group(const std::vector<std::pair<int, std::string>>& events);
    // Calls a method of the item or its menu with no arguments but the given ones; false on an error answer,
    // whose name goes to `error_name` when given.
    bool call(const std::string& path, const std::string& interface, const std::string& method,
              const std::function<int(sd_bus_message*)>& append_arguments, sd_bus_message** reply = nullptr,
              std::string* error_name = nullptr);

    // LayoutUpdated signals seen so far: (revision, parent).
    const std::vector<std::pair<std::uint32_t, std::int32_t>>& layout_updates() const { return updates_; }
    bool wait_for_layout_updates(std::size_t count);
    // ItemsPropertiesUpdated signals seen so far: the items and properties each one carried.
    const std::vector<GroupProperties>& property_updates() const { return property_updates_; }
    // Names of the menu's signals, in the order they arrived.
    const std::vector<std::string>& menu_signals() const { return menu_signals_; }

private:
    static int on_menu_signal(sd_bus_message* m, void* userdata, sd_bus_error* error);

    Bus bus_;
    std::string item_name_;
    Slot match_;
    std::vector<std::pair<std::uint32_t, std::int32_t>> updates_;
    std::vector<GroupProperties> property_updates_;
    std::vector<std::string> menu_signals_;
};

std::string text_of(const MenuValue& value);

}  // namespace ombrel::testing
