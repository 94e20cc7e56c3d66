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

namespace ombrel::testing {

namespace {

using Clock = std::chrono::steady_clock;

void check(int r, const std::string& what) {
    if (r < 0) throw std::runtime_error(what + ": " + std::strerror(-r));
}

// Frees what sd-bus hands out on scope exit.
struct MessageRef {
    sd_bus_message* m = nullptr;
    ~MessageRef() { sd_bus_message_unref(m); }
};
struct ErrorRef {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    ~ErrorRef() { sd_bus_error_free(&e); }
    std::string text() const { return std::string(e.name ? e.name : "") + ": " + (e.message ? e.message : ""); }
};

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
    // Quiet: in containers it complains about its file limit. It prints its address once it listens.
    daemon_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--address=" + address_, "--nofork",
                                 "--print-address"},
        true);
    daemon_->read_line(kBusTimeout);
}

Bus PrivateBus::connect() const {
    sd_bus* raw = nullptr;
    check(sd_bus_new(&raw), "sd_bus_new");
    Bus bus(raw);
    check(sd_bus_set_address(raw, address_.c_str()), "sd_bus_set_address");
    check(sd_bus_set_bus_client(raw, 1), "sd_bus_set_bus_client");
    check(sd_bus_start(raw), "sd_bus_start");
    const char* unique = nullptr;
    check(sd_bus_get_unique_name(raw, &unique), "hello");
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

FakeWatcher::FakeWatcher(const PrivateBus& bus) : bus_(bus.connect()) {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", on_register, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    sd_bus_slot* slot = nullptr;
    check(sd_bus_add_object_vtable(bus_.get(), &slot, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", vtable,
                                   this),
          "export watcher");
    object_.reset(slot);
    check(sd_bus_request_name(bus_.get(), "org.kde.StatusNotifierWatcher", 0), "own the watcher name");
}

int FakeWatcher::on_register(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char* service = nullptr;
    const int r = sd_bus_message_read(m, "s", &service);
    if (r < 0) return r;
    static_cast<FakeWatcher*>(userdata)->registered_.emplace_back(service);
    return sd_bus_reply_method_return(m, "");
}

bool FakeWatcher::wait_for_registrations(std::size_t count) {
    return pump_until(bus_.get(), [&] { return registered_.size() >= count; });
}

ItemClient::ItemClient(const PrivateBus& bus, std::string item_name)
    : bus_(bus.connect()), item_name_(std::move(item_name)) {
    sd_bus_slot* slot = nullptr;
    check(sd_bus_match_signal(bus_.get(), &slot, item_name_.c_str(), "/MenuBar", "com.canonical.dbusmenu",
                              "LayoutUpdated", on_layout_updated, this),
          "match LayoutUpdated");
    match_.reset(slot);
}

int ItemClient::on_layout_updated(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::uint32_t revision = 0;
    std::int32_t parent = -1;
    if (sd_bus_message_read(m, "ui", &revision, &parent) >= 0)
        static_cast<ItemClient*>(userdata)->updates_.emplace_back(revision, parent);
    return 0;
}

bool ItemClient::wait_for_layout_updates(std::size_t count) {
    return pump_until(bus_.get(), [&] { return updates_.size() >= count; });
}

bool ItemClient::call(const std::string& path, const std::string& interface, const std::string& method,
                      const std::function<int(sd_bus_message*)>& append_arguments, sd_bus_message** reply) {
    MessageRef request;
    check(sd_bus_message_new_method_call(bus_.get(), &request.m, item_name_.c_str(), path.c_str(), interface.c_str(),
                                         method.c_str()),
          "new call");
    if (append_arguments) check(append_arguments(request.m), "append arguments");
    ErrorRef error;
    sd_bus_message* answer = nullptr;
    const int r = sd_bus_call(bus_.get(), request.m, 5'000'000, &error.e, &answer);
    if (r < 0) return false;
    if (reply)
        *reply = answer;
    else
        sd_bus_message_unref(answer);
    return true;
}

std::map<std::string, std::string> ItemClient::property_signatures(const std::string& path,
                                                                   const std::string& interface) {
    MessageRef reply;
    ErrorRef error;
    check(sd_bus_call_method(bus_.get(), item_name_.c_str(), path.c_str(), "org.freedesktop.DBus.Properties", "GetAll",
                             &error.e, &reply.m, "s", interface.c_str()),
          "GetAll " + error.text());
    std::map<std::string, std::string> signatures;
    check(sd_bus_message_enter_container(reply.m, 'a', "{sv}"), "enter");
    int r;
    while ((r = sd_bus_message_enter_container(reply.m, 'e', "sv")) > 0) {
        const char* name = nullptr;
        check(sd_bus_message_read(reply.m, "s", &name), "name");
        char type = 0;
        const char* contents = nullptr;
        check(sd_bus_message_peek_type(reply.m, &type, &contents), "peek");
        signatures[name] = contents;
        check(sd_bus_message_skip(reply.m, "v"), "skip");
        check(sd_bus_message_exit_container(reply.m), "exit");
    }
    check(r, "entry");
    return signatures;
}

std::string ItemClient::string_property(const std::string& path, const std::string& interface, const std::string& name,
                                        char type) {
    MessageRef reply;
    ErrorRef error;
    const char signature[] = {type, '\0'};
    check(sd_bus_get_property(bus_.get(), item_name_.c_str(), path.c_str(), interface.c_str(), name.c_str(), &error.e,
                              &reply.m, signature),
          name + " " + error.text());
    const char* text = nullptr;
    check(sd_bus_message_read_basic(reply.m, type, &text), name);
    return text;
}

std::vector<Pixmap> ItemClient::pixmap_property(const std::string& name) {
    MessageRef reply;
    ErrorRef error;
    check(sd_bus_get_property(bus_.get(), item_name_.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                              name.c_str(), &error.e, &reply.m, "a(iiay)"),
          name + " " + error.text());
    std::vector<Pixmap> pixmaps;
    check(sd_bus_message_enter_container(reply.m, 'a', "(iiay)"), "enter");
    int r;
    while ((r = sd_bus_message_enter_container(reply.m, 'r', "iiay")) > 0) {
        Pixmap pixmap;
        check(sd_bus_message_read(reply.m, "ii", &pixmap.width, &pixmap.height), "size");
        const void* data = nullptr;
        std::size_t size = 0;
        check(sd_bus_message_read_array(reply.m, 'y', &data, &size), "bytes");
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        pixmap.argb.assign(bytes, bytes + size);
        pixmaps.push_back(std::move(pixmap));
        check(sd_bus_message_exit_container(reply.m), "exit");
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
    MessageRef reply{answer};
    std::uint32_t revision = 0;
    check(sd_bus_message_read(reply.m, "u", &revision), "revision");
    return {revision, read_node(reply.m)};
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
    MessageRef reply{answer};
    GroupProperties groups;
    check(sd_bus_message_enter_container(reply.m, 'a', "(ia{sv})"), "enter");
    int r;
    while ((r = sd_bus_message_enter_container(reply.m, 'r', "ia{sv}")) > 0) {
        std::int32_t id = 0;
        check(sd_bus_message_read(reply.m, "i", &id), "id");
        groups.emplace_back(id, read_properties(reply.m));
        check(sd_bus_message_exit_container(reply.m), "exit");
    }
    check(r, "group");
    return groups;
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
    MessageRef reply{answer};
    return read_ids(reply.m);
}

std::string text_of(const MenuValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::get<bool>(value) ? "true" : "false";
}

}  // namespace ombrel::testing
