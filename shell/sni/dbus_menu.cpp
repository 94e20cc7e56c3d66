/*
 * Answers a tray host's menu calls from one stored layout and sends signals when that layout is
 * replaced. The vtable routes calls to free functions, which get the DbusMenu back from the
 * userdata pointer, decode the arguments and build the nested reply. A negative sd-bus code stops
 * further writing and goes back to sd-bus, which answers the caller with an error. Clicks travel
 * the other way, through on_event into a bounded list that take_clicked empties. Nothing here
 * locks, so host calls, menu changes and the taking of clicks belong on one thread.
 */
#include "shell/sni/dbus_menu.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/log.h"
#include "platform/dbus/connection.h"

namespace ombrel::shell::sni {

namespace {

using platform::dbus::bus_error_text;
using platform::dbus::Message;

constexpr const char* kItemNotFound = "com.canonical.dbusmenu.Error.NoSuchItem";

// The pointer is the `this` that export_on registers, so this cast and that call must name the
// same type.
DbusMenu& menu_of(void* userdata) { return *static_cast<DbusMenu*>(userdata); }

// Writes a{sv}.
int append_properties(sd_bus_message* m, const std::vector<MenuProperty>& properties) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    for (const auto& property : properties) {
        // A failure in one entry is caught here before the next is opened; after the last entry,
        // the check below the loop catches it.
        if (r < 0) return r;
        r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", property.name.c_str());
        // Whatever is not a string is taken as a bool; a further alternative in the variant would
        // make std::get throw.
        if (const auto* text = std::get_if<std::string>(&property.value)) {
            if (r >= 0) r = sd_bus_message_append(m, "v", "s", text->c_str());
        } else {
            if (r >= 0) r = sd_bus_message_append(m, "v", "b", static_cast<int>(std::get<bool>(property.value)));
        }
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// Writes one (ia{sv}av) node and, down to `depth` levels (-1: all), its children.
int append_node(sd_bus_message* m, const MenuLayout& layout, int id, int depth, const std::vector<std::string>& names) {
    int r = sd_bus_message_open_container(m, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(m, "i", id);
    if (r >= 0) r = append_properties(m, layout.properties(id, names));
    // The child array is part of the signature, so it is written even at depth 0, where it stays
    // empty.
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "v");
    if (depth != 0) {
        for (const int child : layout.children(id)) {
            if (r < 0) break;
            // D-Bus signatures cannot be recursive, so each child node travels inside a variant.
            r = sd_bus_message_open_container(m, 'v', "(ia{sv}av)");
            // With depth 1 the children are written at depth 0 and so appear without children of
            // their own. A negative depth is passed on unchanged and never reaches 0, so the whole
            // subtree is written.
            if (r >= 0) r = append_node(m, layout, child, depth < 0 ? depth : depth - 1, names);
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// Reads an `as` of property names one at a time; a list longer than any host
// sends is refused before more of it is read.
int read_names(sd_bus_message* m, std::vector<std::string>& out, sd_bus_error* error) {
    int r = sd_bus_message_enter_container(m, 'a', "s");
    if (r < 0) return r;
    const char* name = nullptr;
    // The read gives a positive value for each string, 0 at the end of the array and a negative
    // value on failure. The string belongs to the message, so it is copied into `out`.
    while ((r = sd_bus_message_read_basic(m, 's', &name)) > 0) {
        // Tested before adding: with a limit of 32, the 32nd name is still accepted and the 33rd
        // ends the call with an error.
        if (out.size() == DbusMenu::kMaxPropertyNames)
            return sd_bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "at most %zu property names",
                                     DbusMenu::kMaxPropertyNames);
        out.emplace_back(name);
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// An `ai` as it lies in the message: no copy.
int read_ids(sd_bus_message* m, std::span<const std::int32_t>& out) {
    const void* data = nullptr;
    std::size_t size = 0;
    const int r = sd_bus_message_read_array(m, 'i', &data, &size);
    if (r < 0) return r;
    // The size is in bytes, so 12 bytes make 3 ids. The span points into the message and must not
    // be used after the message is gone.
    out = {static_cast<const std::int32_t*>(data), size / sizeof(std::int32_t)};
    return r;
}

// The ids a reply reports as unknown: each once, and no more than a host could
// mean, whatever the request holds.
class UnknownIds {
public:
    void add(std::int32_t id) {
        // The size test comes first, so a full list costs no search and a search never covers more
        // than the limit. Of 40 different unknown ids, the first 32 are kept.
        if (ids_.size() < DbusMenu::kMaxPropertyNames && std::find(ids_.begin(), ids_.end(), id) == ids_.end())
            ids_.push_back(id);
    }
    int append_to(sd_bus_message* reply) const {
        // The length goes in as bytes, not as a count of ids; an empty list still writes an empty
        // array, which the reply's signature needs.
        return sd_bus_message_append_array(reply, 'i', ids_.data(), ids_.size() * sizeof(std::int32_t));
    }

private:
    std::vector<std::int32_t> ids_;
};

int get_layout(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    const auto& layout = menu_of(userdata).layout();
    std::int32_t parent = 0, depth = 0;
    std::vector<std::string> names;
    int r = sd_bus_message_read(m, "ii", &parent, &depth);
    if (r >= 0) r = read_names(m, names, error);
    if (r < 0) return r;
    // Setting the error also yields a negative return value, which makes sd-bus send this named
    // error as the reply. Checking before the reply is created means that append_node starts from
    // a known id.
    if (!layout.has(parent)) return sd_bus_error_setf(error, kItemNotFound, "no menu item %d", parent);

    Message reply;
    r = sd_bus_message_new_method_return(m, reply.out());
    if (r >= 0) r = sd_bus_message_append(reply.get(), "u", layout.revision());
    if (r >= 0) r = append_node(reply.get(), layout, parent, depth, names);
    // With a null bus, sd-bus sends the message on the connection it was created for.
    if (r >= 0) r = sd_bus_send(nullptr, reply.get(), nullptr);
    return r;
}

int get_group_properties(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    const auto& layout = menu_of(userdata).layout();
    std::span<const std::int32_t> asked;
    std::vector<std::string> names;
    // The message is read strictly forward, so the ids must be taken before the names, as in the
    // signature.
    int r = read_ids(m, asked);
    if (r >= 0) r = read_names(m, names, error);
    if (r < 0) return r;
    const std::vector<int> all = layout.all_ids();
    // Each known id once, in the order first asked; unknown ids are left out, as the protocol asks.
    std::vector<int> ids;
    // An empty request means every item, not none.
    if (asked.empty()) {
        ids = all;
    } else {
        // Marks answered ids by using the id as index, so this needs the known ids to lie between
        // 0 and all.size() - 1. With items 0 to 4, a request for 3, 1, 3, 99 gives 3, 1.
        std::vector<bool> seen(all.size(), false);
        for (const std::int32_t id : asked) {
            // has() must come first: it keeps negative and unknown ids from being used as an
            // index.
            if (!layout.has(id) || seen[static_cast<std::size_t>(id)]) continue;
            seen[static_cast<std::size_t>(id)] = true;
            ids.push_back(id);
        }
    }

    Message reply;
    r = sd_bus_message_new_method_return(m, reply.out());
    if (r >= 0) r = sd_bus_message_open_container(reply.get(), 'a', "(ia{sv})");
    for (const int id : ids) {
        if (r < 0) break;
        r = sd_bus_message_open_container(reply.get(), 'r', "ia{sv}");
        if (r >= 0) r = sd_bus_message_append(reply.get(), "i", id);
        if (r >= 0) r = append_properties(reply.get(), layout.properties(id, names));
        if (r >= 0) r = sd_bus_message_close_container(reply.get());
    }
    if (r >= 0) r = sd_bus_message_close_container(reply.get());
    if (r >= 0) r = sd_bus_send(nullptr, reply.get(), nullptr);
    return r;
}

int get_property(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    const auto& layout = menu_of(userdata).layout();
    std::int32_t id = 0;
    const char* name = nullptr;
    const int r = sd_bus_message_read(m, "is", &id, &name);
    if (r < 0) return r;
    // The filter holds a single name, so only the first property found matters for the reply.
    const auto found = layout.properties(id, {name});
    if (found.empty()) return sd_bus_error_setf(error, kItemNotFound, "no property %s on menu item %d", name, id);
    if (const auto* text = std::get_if<std::string>(&found.front().value))
        return sd_bus_reply_method_return(m, "v", "s", text->c_str());
    return sd_bus_reply_method_return(m, "v", "b", static_cast<int>(std::get<bool>(found.front().value)));
}

// Reads one (isvu) event, the data variant skipped.
int read_event(sd_bus_message* m, std::int32_t& id, std::string& event) {
    const char* name = nullptr;
    std::uint32_t timestamp = 0;
    // The name points into the message, hence the copy into `event` on the next line.
    int r = sd_bus_message_read(m, "is", &id, &name);
    if (r >= 0) event = name;
    if (r >= 0) r = sd_bus_message_skip(m, "v");
    // The timestamp is not used, but it has to be read: event_group cannot leave the struct while
    // part of it is unread.
    if (r >= 0) r = sd_bus_message_read(m, "u", &timestamp);
    return r;
}

int event(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    std::int32_t id = 0;
    std::string name;
    const int r = read_event(m, id, name);
    if (r < 0) return r;
    // Only an unknown id is an error. An event that has no effect, such as a click on a disabled
    // item, still gets the empty success reply.
    if (!menu_of(userdata).on_event(id, name)) return sd_bus_error_setf(error, kItemNotFound, "no menu item %d", id);
    return sd_bus_reply_method_return(m, "");
}

int event_group(sd_bus_message* m, void* userdata, sd_bus_error*) {
    UnknownIds unknown;
    int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
    if (r < 0) return r;
    // Entering gives 0 once the array has no more events, which ends the loop without an error.
    while ((r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
        std::int32_t id = 0;
        std::string name;
        r = read_event(m, id, name);
        if (r >= 0) r = sd_bus_message_exit_container(m);
        // Events handled before a failed read stay in effect, although the caller then gets an
        // error instead of the list of ids.
        if (r < 0) return r;
        // An unknown id does not stop the group: it is noted for the reply, and the events after
        // it are still handled.
        if (!menu_of(userdata).on_event(id, name)) unknown.add(id);
    }
    if (r < 0) return r;
    r = sd_bus_message_exit_container(m);
    if (r < 0) return r;

    Message reply;
    r = sd_bus_message_new_method_return(m, reply.out());
    if (r >= 0) r = unknown.append_to(reply.get());
    if (r >= 0) r = sd_bus_send(nullptr, reply.get(), nullptr);
    return r;
}

// The menu never changes on its own before it is shown: nothing needs an update.
int about_to_show(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    std::int32_t id = 0;
    const int r = sd_bus_message_read(m, "i", &id);
    if (r < 0) return r;
    if (!menu_of(userdata).layout().has(id)) return sd_bus_error_setf(error, kItemNotFound, "no menu item %d", id);
    return sd_bus_reply_method_return(m, "b", 0);
}

int about_to_show_group(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::span<const std::int32_t> ids;
    int r = read_ids(m, ids);
    if (r < 0) return r;
    UnknownIds unknown;
    for (const std::int32_t id : ids)
        if (!menu_of(userdata).layout().has(id)) unknown.add(id);

    // The reply holds two arrays in a fixed order: the items needing an update, then the unknown
    // ids.
    Message reply;
    r = sd_bus_message_new_method_return(m, reply.out());
    if (r >= 0) r = sd_bus_message_append_array(reply.get(), 'i', nullptr, 0);  // no item needs an update
    if (r >= 0) r = unknown.append_to(reply.get());
    if (r >= 0) r = sd_bus_send(nullptr, reply.get(), nullptr);
    return r;
}

int get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "u", 3u);
}
int get_text_direction(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "ltr");
}
int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "normal");
}
int get_icon_theme_path(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    // The 0 is the number of strings that follow, so this writes an empty array.
    return sd_bus_message_append(reply, "as", 0);
}

// The signatures must match what the handlers read and append, since sd-bus checks a call's
// arguments against them before it runs a handler. The unprivileged flag leaves out sd-bus's own
// check of the caller's rights, so limits on a request have to be kept by the handlers.
const sd_bus_vtable kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", get_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", get_text_direction, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", get_status, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", get_icon_theme_path, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD_WITH_ARGS("GetLayout", SD_BUS_ARGS("i", parentId, "i", recursionDepth, "as", propertyNames),
                            SD_BUS_RESULT("u", revision, "(ia{sv}av)", layout), get_layout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("GetGroupProperties", SD_BUS_ARGS("ai", ids, "as", propertyNames),
                            SD_BUS_RESULT("a(ia{sv})", properties), get_group_properties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("GetProperty", SD_BUS_ARGS("i", id, "s", name), SD_BUS_RESULT("v", value), get_property,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("Event", SD_BUS_ARGS("i", id, "s", eventId, "v", data, "u", timestamp), SD_BUS_NO_RESULT,
                            event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("EventGroup", SD_BUS_ARGS("a(isvu)", events), SD_BUS_RESULT("ai", idErrors), event_group,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("AboutToShow", SD_BUS_ARGS("i", id), SD_BUS_RESULT("b", needUpdate), about_to_show,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("AboutToShowGroup", SD_BUS_ARGS("ai", ids),
                            SD_BUS_RESULT("ai", updatesNeeded, "ai", idErrors), about_to_show_group,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL_WITH_ARGS("ItemsPropertiesUpdated", SD_BUS_ARGS("a(ia{sv})", updatedProps, "a(ias)", removedProps),
                            0),
    SD_BUS_SIGNAL_WITH_ARGS("LayoutUpdated", SD_BUS_ARGS("u", revision, "i", parent), 0),
    SD_BUS_SIGNAL_WITH_ARGS("ItemActivationRequested", SD_BUS_ARGS("i", id, "u", timestamp), 0),
    SD_BUS_VTABLE_END};

// Writes a(ia{sv}): each item with its changed properties.
int append_updates(sd_bus_message* m, const std::vector<ItemUpdate>& updates) {
    // The array is opened and closed even for an empty list, so the message keeps its signature.
    int r = sd_bus_message_open_container(m, 'a', "(ia{sv})");
    for (const auto& update : updates) {
        if (r < 0) return r;
        r = sd_bus_message_open_container(m, 'r', "ia{sv}");
        if (r >= 0) r = sd_bus_message_append(m, "i", update.id);
        if (r >= 0) r = append_properties(m, update.properties);
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

}  // namespace

Status DbusMenu::export_on(sd_bus* bus) {
    // Registers the address of this object, so it must not move while exported. The slot keeps the
    // registration alive and ends it when released.
    const int r = sd_bus_add_object_vtable(bus, slot_.out(), kPath, kInterface, kMenuVtable, this);
    if (r < 0) return make_error(bus_error_text(r));
    // Set only after success, so set_menu sends no signals before the object can be called. The
    // connection is borrowed, not owned.
    bus_ = bus;
    return {};
}

Status DbusMenu::set_menu(const MenuModel& menu) {
    // Copied before the replacement, because the changes are worked out against the old layout.
    const MenuLayout before = layout_;
    const std::uint32_t revision = layout_.replace(menu);
    // Without an export there is nobody to tell, but the new layout is already stored and will
    // answer the first calls.
    if (!bus_) return {};
    const auto updates = layout_.changes_from(before);
    int r = 0;
    // Equal labels and flags send no property signal; LayoutUpdated below still goes out, with the
    // new revision.
    if (!updates.empty()) {
        Message signal;
        r = sd_bus_message_new_signal(bus_, signal.out(), kPath, kInterface, "ItemsPropertiesUpdated");
        if (r >= 0) r = append_updates(signal.get(), updates);
        if (r >= 0) r = sd_bus_message_append(signal.get(), "a(ias)", 0);  // nothing removed
        if (r >= 0) r = sd_bus_send(bus_, signal.get(), nullptr);
    }
    // Skipped when the first signal failed. The new layout stays in place even if an error is
    // returned, so hosts that ask again read the new menu.
    if (r >= 0) r = sd_bus_emit_signal(bus_, kPath, kInterface, "LayoutUpdated", "ui", revision, MenuLayout::kRoot);
    if (r < 0) return make_error(bus_error_text(r));
    return {};
}

bool DbusMenu::on_event(int id, const std::string& event) {
    if (!layout_.has(id)) return false;
    // A known id can still give no item; its events are accepted and do nothing.
    const MenuItem* item = layout_.item(id);
    // Hosts also send "opened", "closed" and "hovered"; only a click on an enabled item acts.
    if (event != "clicked" || item == nullptr || !item->enabled) return true;
    // With a limit of 16, the 17th waiting click is dropped with a warning and the 18th is dropped
    // silently, until take_clicked runs.
    if (clicked_.size() < kMaxWaitingClicks) {
        // Keeps the item's own string id rather than the layout number, so a waiting click does
        // not depend on how a later menu is numbered.
        clicked_.push_back(item->id);
    } else if (!dropping_clicks_) {
        dropping_clicks_ = true;
        LOG_WARN("Too many menu clicks at once; dropping those beyond {} waiting", kMaxWaitingClicks);
    }
    return true;
}

std::vector<std::string> DbusMenu::take_clicked() {
    std::vector<std::string> taken;
    // The swap hands over the clicks in order and leaves an empty list, so no click is returned
    // twice.
    taken.swap(clicked_);
    // Lets the next overflow log its own warning.
    dropping_clicks_ = false;
    return taken;
}

}  // namespace ombrel::shell::sni
