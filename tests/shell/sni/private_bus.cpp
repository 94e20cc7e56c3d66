#include "tests/shell/sni/private_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "platform/dbus/connection.h"
#include "tests/support/private_session_bus.h"

namespace ombrel::testing {

namespace {

using Clock = std::chrono::steady_clock;

using platform::dbus::bus_error_text;
using platform::dbus::BusError;
using platform::dbus::Message;

void check(int r, const std::string& what, const BusError* error = nullptr) {
    if (r < 0) throw std::runtime_error(what + ": " + bus_error_text(r, error ? error->get() : nullptr));
}

MenuValue read_value(sd_bus_message* m) {
    char type = 0;
    const char* contents = nullptr;
    check(sd_bus_message_peek_type(m, &type, &contents), "peek variant");
    check(sd_bus_message_enter_container(m, 'v', contents), "enter variant");
    MenuValue value;
    if (std::strcmp(contents, "s") == 0) {
        const char* text = nullptr;
        check(sd_bus_message_read(m, "s", &text), "read text");
        value = std::string(text);
    } else if (std::strcmp(contents, "b") == 0) {
        int flag = 0;
        check(sd_bus_message_read(m, "b", &flag), "read flag");
        value = flag != 0;
    } else {
        throw std::runtime_error(std::string("unexpected property type ") + contents);
    }
    check(sd_bus_message_exit_container(m), "exit variant");
    return value;
}

std::map<std::string, MenuValue> read_properties(sd_bus_message* m) {
    std::map<std::string, MenuValue> properties;
    check(sd_bus_message_enter_container(m, 'a', "{sv}"), "enter properties");
    int r;
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* name = nullptr;
        check(sd_bus_message_read(m, "s", &name), "read property name");
        const std::string key = name;
        if (properties.count(key)) throw std::runtime_error("property given twice: " + key);
        properties[key] = read_value(m);
        check(sd_bus_message_exit_container(m), "exit property");
    }
    check(r, "enter property");
    check(sd_bus_message_exit_container(m), "exit properties");
    return properties;
}

LayoutNode read_node(sd_bus_message* m) {
    LayoutNode node;
    check(sd_bus_message_enter_container(m, 'r', "ia{sv}av"), "enter node");
    check(sd_bus_message_read(m, "i", &node.id), "read id");
    node.properties = read_properties(m);
    check(sd_bus_message_enter_container(m, 'a', "v"), "enter children");
    int r;
    while ((r = sd_bus_message_enter_container(m, 'v', "(ia{sv}av)")) > 0) {
        node.children.push_back(read_node(m));
        check(sd_bus_message_exit_container(m), "exit child");
    }
    check(r, "enter child");
    check(sd_bus_message_exit_container(m), "exit children");
    check(sd_bus_message_exit_container(m), "exit node");
    return node;
}

GroupProperties read_groups(sd_bus_message* m) {
    GroupProperties groups;
    check(sd_bus_message_enter_container(m, 'a', "(ia{sv})"), "enter");
    int r;
    while ((r = sd_bus_message_enter_container(m, 'r', "ia{sv}")) > 0) {
        std::int32_t id = 0;
        check(sd_bus_message_read(m, "i", &id), "id");
        groups.emplace_back(id, read_properties(m));
        check(sd_bus_message_exit_container(m), "exit");
    }
    check(r, "group");
    check(sd_bus_message_exit_container(m), "exit groups");
    return groups;
}

std::vector<std::int32_t> read_ids(sd_bus_message* m) {
    const void* data = nullptr;
    std::size_t size = 0;
    check(sd_bus_message_read_array(m, 'i', &data, &size), "read ids");
    const auto* ids = static_cast<const std::int32_t*>(data);
    return std::vector<std::int32_t>(ids, ids + size / sizeof(std::int32_t));
}

}  // namespace

PrivateBus::PrivateBus() {
    address_ = "unix:path=" + (dir_.path() / "bus").string();
    const auto config = dir_.path() / "bus.conf";
    write_file(config, private_bus_config(address_));
    // Quiet: in containers it complains about its file limit. It prints its address once it listens.
    daemon_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                 "--print-address"},
        true);
    daemon_->read_line(kBusTimeout);
}

Bus PrivateBus::connect() const {
    Bus bus;
    check(sd_bus_new(bus.out()), "new connection");
    check(sd_bus_set_address(bus.get(), address_.c_str()), "set the test bus's address");
    check(sd_bus_set_bus_client(bus.get(), 1), "be a bus client");
    check(sd_bus_start(bus.get()), "connect to the test bus");
    // Asking for the unique name waits for the bus's answer to the hello.
    const char* unique = nullptr;
    check(sd_bus_get_unique_name(bus.get(), &unique), "hello to the test bus");
    return bus;
}

bool pump_until(sd_bus* bus, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int r;
        while ((r = sd_bus_process(bus, nullptr)) > 0) {
        }
        check(r, "sd_bus_process");
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        check(sd_bus_wait(bus, static_cast<std::uint64_t>(std::min<long long>(left.count(), 50000))), "sd_bus_wait");
    }
}

FakeWatcher::FakeWatcher(const PrivateBus& bus, WatcherConduct conduct) : bus_(bus.connect()), conduct_(conduct) {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", on_register, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0), SD_BUS_VTABLE_END};
    check(sd_bus_add_object_vtable(bus_.get(), object_.out(), "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                   vtable, this),
          "export watcher");
    check(sd_bus_request_name(bus_.get(), "org.kde.StatusNotifierWatcher", 0), "own the watcher name");
}

int FakeWatcher::on_register(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<FakeWatcher*>(userdata);
    const char* service = nullptr;
    int r = sd_bus_message_read(m, "s", &service);
    if (r < 0) return r;
    const std::string name = service;
    self.registered_.push_back(name);
    self.registered_at_.push_back(Clock::now());
    if (self.conduct_.on_registration) {
        try {
            self.conduct_.on_registration(name);
        } catch (const std::exception& e) {
            self.hook_failures_.emplace_back(e.what());
        }
    }
    if (self.conduct_.refuse)
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_ACCESS_DENIED, "items are not taken here");
    r = sd_bus_reply_method_return(m, "");
    const bool drop = self.conduct_.drops == WatcherConduct::kEvery ||
                      self.registered_.size() <= static_cast<std::size_t>(self.conduct_.drops);
    if (r < 0 || !drop) return r;
    if (self.conduct_.read_item_first) {
        BusError error;
        Message reply;
        r = sd_bus_call_method(self.bus_.get(), name.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                               "GetAll", error.get(), reply.out(), "s", "org.kde.StatusNotifierItem");
        if (r >= 0) ++self.items_read_;
    }
    const std::string dropped = name + self.conduct_.drop_suffix;
    return sd_bus_emit_signal(self.bus_.get(), "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                              "StatusNotifierItemUnregistered", "s", dropped.c_str());
}

bool FakeWatcher::wait_for_registrations(std::size_t count, std::chrono::milliseconds timeout) {
    return pump_until(
        bus_.get(), [&] { return registered_.size() >= count; }, timeout);
}

void FakeWatcher::listen_for(std::chrono::milliseconds period) {
    pump_until(
        bus_.get(), [] { return false; }, period);
}

bool FakeWatcher::listen_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return pump_until(bus_.get(), done, timeout);
}

std::string name_owner(const PrivateBus& bus, const std::string& name) {
    const Bus connection = bus.connect();
    Message reply;
    BusError error;
    if (sd_bus_call_method(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", error.get(), reply.out(), "s", name.c_str()) < 0)
        return {};
    const char* owner = nullptr;
    check(sd_bus_message_read(reply.get(), "s", &owner), "GetNameOwner's answer");
    return owner;
}

ItemClient::ItemClient(const PrivateBus& bus, std::string item_name)
    : bus_(bus.connect()), item_name_(std::move(item_name)) {
    check(sd_bus_match_signal(bus_.get(), match_.out(), item_name_.c_str(), "/MenuBar", "com.canonical.dbusmenu",
                              nullptr, on_menu_signal, this),
          "match the menu's signals");
}

int ItemClient::on_menu_signal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<ItemClient*>(userdata);
    const std::string member = sd_bus_message_get_member(m);
    self.menu_signals_.push_back(member);
    if (member == "LayoutUpdated") {
        std::uint32_t revision = 0;
        std::int32_t parent = -1;
        if (sd_bus_message_read(m, "ui", &revision, &parent) >= 0) self.updates_.emplace_back(revision, parent);
    } else if (member == "ItemsPropertiesUpdated") {
        self.property_updates_.push_back(read_groups(m));
    }
    return 0;
}

bool ItemClient::wait_for_layout_updates(std::size_t count) {
    return pump_until(bus_.get(), [&] { return updates_.size() >= count; });
}

bool ItemClient::call(const std::string& path, const std::string& interface, const std::string& method,
                      const std::function<int(sd_bus_message*)>& append_arguments, sd_bus_message** reply,
                      std::string* error_name) {
    Message request;
    check(sd_bus_message_new_method_call(bus_.get(), request.out(), item_name_.c_str(), path.c_str(), interface.c_str(),
                                         method.c_str()),
          "new call");
    if (append_arguments) check(append_arguments(request.get()), "append arguments");
    BusError error;
    Message answer;
    const int r = sd_bus_call(bus_.get(), request.get(), 5'000'000, error.get(), answer.out());
    if (r < 0) {
        if (error_name) *error_name = error.get()->name ? error.get()->name : bus_error_text(r);
        return false;
    }
    if (reply) *reply = answer.release();
    return true;
}

std::map<std::string, std::string> ItemClient::property_signatures(const std::string& path,
                                                                   const std::string& interface) {
    Message reply;
    BusError error;
    check(sd_bus_call_method(bus_.get(), item_name_.c_str(), path.c_str(), "org.freedesktop.DBus.Properties", "GetAll",
                             error.get(), reply.out(), "s", interface.c_str()),
          "GetAll", &error);
    std::map<std::string, std::string> signatures;
    check(sd_bus_message_enter_container(reply.get(), 'a', "{sv}"), "enter");
    int r;
    while ((r = sd_bus_message_enter_container(reply.get(), 'e', "sv")) > 0) {
        const char* name = nullptr;
        check(sd_bus_message_read(reply.get(), "s", &name), "name");
        char type = 0;
        const char* contents = nullptr;
        check(sd_bus_message_peek_type(reply.get(), &type, &contents), "peek");
        signatures[name] = contents;
        check(sd_bus_message_skip(reply.get(), "v"), "skip");
        check(sd_bus_message_exit_container(reply.get()), "exit");
    }
    check(r, "entry");
    return signatures;
}

std::string ItemClient::string_property(const std::string& path, const std::string& interface, const std::string& name,
                                        char type) {
    Message reply;
    BusError error;
    const char signature[] = {type, '\0'};
    check(sd_bus_get_property(bus_.get(), item_name_.c_str(), path.c_str(), interface.c_str(), name.c_str(),
                              error.get(), reply.out(), signature),
          name, &error);
    const char* text = nullptr;
    check(sd_bus_message_read_basic(reply.get(), type, &text), name);
    return text;
}

std::vector<Pixmap> ItemClient::pixmap_property(const std::string& name) {
    Message reply;
    BusError error;
    check(sd_bus_get_property(bus_.get(), item_name_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                              name.c_str(), error.get(), reply.out(), "a(iiay)"),
          name, &error);
    std::vector<Pixmap> pixmaps;
    check(sd_bus_message_enter_container(reply.get(), 'a', "(iiay)"), "enter");
    int r;
    while ((r = sd_bus_message_enter_container(reply.get(), 'r', "iiay")) > 0) {
        Pixmap pixmap;
        check(sd_bus_message_read(reply.get(), "ii", &pixmap.width, &pixmap.height), "size");
        const void* data = nullptr;
        std::size_t size = 0;
        check(sd_bus_message_read_array(reply.get(), 'y', &data, &size), "bytes");
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        pixmap.argb.assign(bytes, bytes + size);
        pixmaps.push_back(std::move(pixmap));
        check(sd_bus_message_exit_container(reply.get()), "exit");
    }
    check(r, "pixmap");
    return pixmaps;
}

std::pair<std::uint32_t, LayoutNode> ItemClient::layout(int parent, int depth, const std::vector<std::string>& names) {
    sd_bus_message* answer = nullptr;
    const bool ok = call(
        "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
        [&](sd_bus_message* m) {
            int r = sd_bus_message_append(m, "ii", parent, depth);
            if (r >= 0) r = sd_bus_message_open_container(m, 'a', "s");
            for (const auto& name : names)
                if (r >= 0) r = sd_bus_message_append(m, "s", name.c_str());
            if (r >= 0) r = sd_bus_message_close_container(m);
            return r;
        },
        &answer);
    if (!ok) throw std::runtime_error("GetLayout failed");
    const Message reply(answer);
    std::uint32_t revision = 0;
    check(sd_bus_message_read(reply.get(), "u", &revision), "revision");
    return {revision, read_node(reply.get())};
}

GroupProperties ItemClient::group_properties(const std::vector<int>& ids, const std::vector<std::string>& names) {
    sd_bus_message* answer = nullptr;
    const bool ok = call(
        "/MenuBar", "com.canonical.dbusmenu", "GetGroupProperties",
        [&](sd_bus_message* m) {
            std::vector<std::int32_t> wire(ids.begin(), ids.end());
            int r = sd_bus_message_append_array(m, 'i', wire.data(), wire.size() * sizeof(std::int32_t));
            if (r >= 0) r = sd_bus_message_open_container(m, 'a', "s");
            for (const auto& name : names)
                if (r >= 0) r = sd_bus_message_append(m, "s", name.c_str());
            if (r >= 0) r = sd_bus_message_close_container(m);
            return r;
        },
        &answer);
    if (!ok) throw std::runtime_error("GetGroupProperties failed");
    const Message reply(answer);
    return read_groups(reply.get());
}

bool ItemClient::send_event(int id, const std::string& event) {
    return call("/MenuBar", "com.canonical.dbusmenu", "Event",
                [&](sd_bus_message* m) { return sd_bus_message_append(m, "isvu", id, event.c_str(), "i", 0, 0u); });
}

std::vector<std::int32_t> ItemClient::send_event_group(const std::vector<std::pair<int, std::string>>& events) {
    sd_bus_message* answer = nullptr;
    const bool ok = call(
        "/MenuBar", "com.canonical.dbusmenu", "EventGroup",
        [&](sd_bus_message* m) {
            int r = sd_bus_message_open_container(m, 'a', "(isvu)");
            for (const auto& [id, event] : events)
                if (r >= 0) r = sd_bus_message_append(m, "(isvu)", id, event.c_str(), "i", 0, 0u);
            if (r >= 0) r = sd_bus_message_close_container(m);
            return r;
        },
        &answer);
    if (!ok) throw std::runtime_error("EventGroup failed");
    const Message reply(answer);
    return read_ids(reply.get());
}

std::string text_of(const MenuValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::get<bool>(value) ? "true" : "false";
}

}  // namespace ombrel::testing
