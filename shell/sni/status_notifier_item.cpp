#include "shell/sni/status_notifier_item.h"

#include <cstdint>
#include <utility>

#include "platform/dbus/connection.h"

namespace ombrel::shell::sni {

namespace {

const StatusNotifierItem& item_of(void* userdata) { return *static_cast<const StatusNotifierItem*>(userdata); }

// Writes a(iiay).
int append_pixmaps(sd_bus_message* reply, const std::vector<Pixmap>& pixmaps) {
    int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
    for (const auto& pixmap : pixmaps) {
        if (r < 0) return r;
        r = sd_bus_message_open_container(reply, 'r', "iiay");
        if (r >= 0) r = sd_bus_message_append(reply, "ii", pixmap.width, pixmap.height);
        if (r >= 0) r = sd_bus_message_append_array(reply, 'y', pixmap.argb.data(), pixmap.argb.size());
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

#define OMBREL_SNI_GETTER(name)                                                                          \
    int name(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* /*property*/, \
             sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/)

OMBREL_SNI_GETTER(get_category) {
    (void)userdata;
    return sd_bus_message_append(reply, "s", "ApplicationStatus");
}
OMBREL_SNI_GETTER(get_id) { return sd_bus_message_append(reply, "s", item_of(userdata).description().id.c_str()); }
OMBREL_SNI_GETTER(get_title) {
    return sd_bus_message_append(reply, "s", item_of(userdata).description().title.c_str());
}
OMBREL_SNI_GETTER(get_status) {
    (void)userdata;
    return sd_bus_message_append(reply, "s", "Active");
}
OMBREL_SNI_GETTER(get_window_id) {
    (void)userdata;
    return sd_bus_message_append(reply, "i", 0);
}
OMBREL_SNI_GETTER(get_empty_text) {
    (void)userdata;
    return sd_bus_message_append(reply, "s", "");
}
OMBREL_SNI_GETTER(get_no_pixmaps) {
    (void)userdata;
    return append_pixmaps(reply, {});
}
OMBREL_SNI_GETTER(get_icon_pixmap) { return append_pixmaps(reply, item_of(userdata).pixmaps()); }
// The tooltip (icon name, icon pixmaps, title, description) is the title alone:
// hosts that show a name on hover take it from here, not from Title.
OMBREL_SNI_GETTER(get_tool_tip) {
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = sd_bus_message_append(reply, "s", "");
    if (r >= 0) r = append_pixmaps(reply, {});
    if (r >= 0) r = sd_bus_message_append(reply, "ss", item_of(userdata).description().title.c_str(), "");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}
OMBREL_SNI_GETTER(get_item_is_menu) {
    (void)userdata;
    return sd_bus_message_append(reply, "b", 1);
}
OMBREL_SNI_GETTER(get_menu) { return sd_bus_message_append(reply, "o", item_of(userdata).menu_path().c_str()); }

#undef OMBREL_SNI_GETTER

int ignore_call(sd_bus_message* m, void* /*userdata*/, sd_bus_error* /*error*/) {
    return sd_bus_reply_method_return(m, "");
}

constexpr std::uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;

const sd_bus_vtable kItemVtable[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_PROPERTY("Category", "s", get_category, 0, kConst),
    SD_BUS_PROPERTY("Id", "s", get_id, 0, kConst), SD_BUS_PROPERTY("Title", "s", get_title, 0, kConst),
    SD_BUS_PROPERTY("Status", "s", get_status, 0, kConst), SD_BUS_PROPERTY("WindowId", "i", get_window_id, 0, kConst),
    SD_BUS_PROPERTY("IconThemePath", "s", get_empty_text, 0, kConst),
    SD_BUS_PROPERTY("IconName", "s", get_empty_text, 0, kConst),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", get_icon_pixmap, 0, kConst),
    SD_BUS_PROPERTY("OverlayIconName", "s", get_empty_text, 0, kConst),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", get_no_pixmaps, 0, kConst),
    SD_BUS_PROPERTY("AttentionIconName", "s", get_empty_text, 0, kConst),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", get_no_pixmaps, 0, kConst),
    SD_BUS_PROPERTY("AttentionMovieName", "s", get_empty_text, 0, kConst),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", get_tool_tip, 0, kConst),
    SD_BUS_PROPERTY("ItemIsMenu", "b", get_item_is_menu, 0, kConst), SD_BUS_PROPERTY("Menu", "o", get_menu, 0, kConst),
    SD_BUS_METHOD_WITH_ARGS("ContextMenu", SD_BUS_ARGS("i", x, "i", y), SD_BUS_NO_RESULT, ignore_call,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("Activate", SD_BUS_ARGS("i", x, "i", y), SD_BUS_NO_RESULT, ignore_call,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("SecondaryActivate", SD_BUS_ARGS("i", x, "i", y), SD_BUS_NO_RESULT, ignore_call,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_ARGS("Scroll", SD_BUS_ARGS("i", delta, "s", orientation), SD_BUS_NO_RESULT, ignore_call,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    // A token to raise a window with; there is none to raise.
    SD_BUS_METHOD_WITH_ARGS("ProvideXdgActivationToken", SD_BUS_ARGS("s", token), SD_BUS_NO_RESULT, ignore_call,
                            SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0), SD_BUS_SIGNAL("NewIcon", "", 0), SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0), SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL_WITH_ARGS("NewStatus", SD_BUS_ARGS("s", status), 0), SD_BUS_VTABLE_END};

}  // namespace

StatusNotifierItem::StatusNotifierItem(ItemDescription description, std::vector<Pixmap> pixmaps, std::string menu_path)
    : description_(std::move(description)), pixmaps_(std::move(pixmaps)), menu_path_(std::move(menu_path)) {}

Status StatusNotifierItem::export_on(sd_bus* bus) {
    const int r = sd_bus_add_object_vtable(bus, slot_.out(), kPath, kInterface, kItemVtable, this);
    if (r < 0) return make_error(platform::dbus::bus_error_text(r));
    return {};
}

}  // namespace ombrel::shell::sni
