#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/manifest.h"
#include "tests/shell/sni/tray_fixture.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_service.h"

namespace ombrel::testing {
namespace {

const std::string kMark = " \u2713";

struct ExpectedItem {
    std::string label;
    bool enabled;
};

// The six items with no feed chosen and launch at login off.
const std::vector<ExpectedItem> kFreshMenu = {
    {"每日壁纸刷新(中国)", true}, {"每日壁纸刷新(国际)", true}, {"--------------", false},
    {"开机自启动", true},         {"打开Ombrel壁纸网站", true}, {"退出", true},
};

class TrayBusTest : public TrayFixture {
protected:
    // Starts the client and waits until it has registered with the test's watcher.
    void start() {
        client_ = std::make_unique<ClientProcess>(options());
        ASSERT_TRUE(watcher_.wait_for_registrations(1)) << client_->stderr_text();
        host_ = std::make_unique<ItemClient>(bus_, item_name(*client_));
    }

    void quit_with_status_zero() {
        ASSERT_TRUE(host_->send_event(6, "clicked"));
        const auto exit = client_->wait_for_exit();
        ASSERT_TRUE(exit) << "still running after quit";
        EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    }

    // Reads the menu both ways and checks that they agree; returns the items of GetLayout.
    std::vector<LayoutNode> read_menu_both_ways() {
        const auto [revision, root] = host_->layout();
        (void)revision;
        std::vector<int> ids;
        for (const auto& child : root.children) ids.push_back(child.id);
        const auto groups = host_->group_properties(ids);
        EXPECT_EQ(groups.size(), root.children.size());
        for (std::size_t i = 0; i < groups.size() && i < root.children.size(); ++i) {
            EXPECT_EQ(groups[i].first, root.children[i].id);
            EXPECT_EQ(groups[i].second, root.children[i].properties) << "item " << groups[i].first;
        }
        return root.children;
    }

    FakeWatcher watcher_{bus_};
    std::unique_ptr<ClientProcess> client_;
    std::unique_ptr<ItemClient> host_;
};

TEST_F(TrayBusTest, ExportsEveryPropertyOfTheItemAndTheMenu) {
    start();
    const std::map<std::string, std::string> item_properties = {
        {"Category", "s"},
        {"Id", "s"},
        {"Title", "s"},
        {"Status", "s"},
        {"WindowId", "i"},
        {"IconThemePath", "s"},
        {"IconName", "s"},
        {"IconPixmap", "a(iiay)"},
        {"OverlayIconName", "s"},
        {"OverlayIconPixmap", "a(iiay)"},
        {"AttentionIconName", "s"},
        {"AttentionIconPixmap", "a(iiay)"},
        {"AttentionMovieName", "s"},
        {"ToolTip", "(sa(iiay)ss)"},
        {"ItemIsMenu", "b"},
        {"Menu", "o"},
    };
    EXPECT_EQ(host_->property_signatures("/StatusNotifierItem", "org.kde.StatusNotifierItem"), item_properties);
    const auto item = [&](const char* name, char type = 's') {
        return host_->string_property("/StatusNotifierItem", "org.kde.StatusNotifierItem", name, type);
    };
    EXPECT_EQ(item("Category"), "ApplicationStatus");
    EXPECT_EQ(item("Status"), "Active");
    EXPECT_EQ(item("Id"), "ombrel-wallpaper-client");
    EXPECT_EQ(item("Title"), "Ombrel Wallpaper");
    EXPECT_EQ(item("Menu", 'o'), "/MenuBar");
    EXPECT_EQ(item("IconName"), "");
    // The name a host shows on hover: (icon name, pixmaps, title, description).
    {
        platform::dbus::Message reply;
        platform::dbus::BusError error;
        ASSERT_GE(
            sd_bus_get_property(host_->bus(), item_name(*client_).c_str(), "/StatusNotifierItem",
                                "org.kde.StatusNotifierItem", "ToolTip", error.get(), reply.out(), "(sa(iiay)ss)"),
            0);
        const char *icon = nullptr, *title = nullptr, *description = nullptr;
        ASSERT_GE(sd_bus_message_enter_container(reply.get(), 'r', "sa(iiay)ss"), 0);
        ASSERT_GE(sd_bus_message_read(reply.get(), "s", &icon), 0);
        ASSERT_GE(sd_bus_message_skip(reply.get(), "a(iiay)"), 0);
        ASSERT_GE(sd_bus_message_read(reply.get(), "ss", &title, &description), 0);
        EXPECT_EQ(std::string(icon) + "|" + title + "|" + description, "|Ombrel Wallpaper|");
    }
    EXPECT_TRUE(host_->pixmap_property("OverlayIconPixmap").empty());
    EXPECT_TRUE(host_->pixmap_property("AttentionIconPixmap").empty());

    const std::map<std::string, std::string> menu_properties = {
        {"Version", "u"}, {"TextDirection", "s"}, {"Status", "s"}, {"IconThemePath", "as"}};
    EXPECT_EQ(host_->property_signatures("/MenuBar", "com.canonical.dbusmenu"), menu_properties);
    EXPECT_EQ(host_->string_property("/MenuBar", "com.canonical.dbusmenu", "Status"), "normal");

    // Clicks on the icon itself are answered and change nothing: every action is in the menu.
    const auto at = [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 10, 10); };
    EXPECT_TRUE(host_->call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", at));
    EXPECT_TRUE(host_->call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "SecondaryActivate", at));
    EXPECT_TRUE(host_->call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu", at));
    EXPECT_TRUE(host_->call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll",
                            [](sd_bus_message* m) { return sd_bus_message_append(m, "is", 1, "vertical"); }));
    // Asked before a host opens the menu; there is no window to raise.
    EXPECT_TRUE(host_->call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "ProvideXdgActivationToken",
                            [](sd_bus_message* m) { return sd_bus_message_append(m, "s", "token-1"); }));
    EXPECT_TRUE(lines_with_prefix(*client_, "WARN").empty()) << client_->stderr_text();
    quit_with_status_zero();
}

TEST_F(TrayBusTest, IconPixmapsComeInEveryTraySizeAsArgbInNetworkByteOrder) {
    start();
    const auto pixmaps = host_->pixmap_property("IconPixmap");
    std::vector<int> sizes;
    for (const auto& pixmap : pixmaps) {
        EXPECT_EQ(pixmap.width, pixmap.height);
        EXPECT_EQ(pixmap.argb.size(), static_cast<std::size_t>(pixmap.width * pixmap.height * 4));
        sizes.push_back(pixmap.width);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));

    // The 32 one is the tray icon's picture with alpha moved to the front of each pixel.
    const auto at32 = std::find_if(pixmaps.begin(), pixmaps.end(), [](const Pixmap& p) { return p.width == 32; });
    ASSERT_NE(at32, pixmaps.end());
    const auto rgba = manifest::tray_icon().rgba;
    std::vector<std::uint8_t> expected;
    for (std::size_t at = 0; at < rgba.size(); at += 4)
        expected.insert(expected.end(), {rgba[at + 3], rgba[at], rgba[at + 1], rgba[at + 2]});
    EXPECT_TRUE(at32->argb == expected);
    // Every size is drawn: transparent corners, an opaque middle.
    for (const auto& pixmap : pixmaps) {
        SCOPED_TRACE(pixmap.width);
        EXPECT_EQ(pixmap.argb[0], 0);
        const std::size_t middle = (static_cast<std::size_t>(pixmap.height / 2) * pixmap.width + pixmap.width / 2) * 4;
        EXPECT_EQ(pixmap.argb[middle], 255);
    }
}

TEST_F(TrayBusTest, MenuReadsTheSameThroughGetLayoutAndGetGroupProperties) {
    start();
    const auto [revision, root] = host_->layout();
    EXPECT_GE(revision, 1u);
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(text_of(root.properties.at("children-display")), "submenu");

    const auto items = read_menu_both_ways();
    ASSERT_EQ(items.size(), kFreshMenu.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text_of(items[i].properties.at("label")), kFreshMenu[i].label);
        EXPECT_EQ(std::get<bool>(items[i].properties.at("enabled")), kFreshMenu[i].enabled);
        // No native separators: the model's disabled "separator1" is an ordinary item.
        EXPECT_EQ(text_of(items[i].properties.at("type")), "standard");
        EXPECT_TRUE(items[i].children.empty());
    }

    // Empty ids ask for everything, the root included; names narrow the properties.
    const auto all = host_->group_properties({});
    EXPECT_EQ(all.size(), items.size() + 1);
    const auto labels = host_->group_properties({3, 99}, {"label"});
    ASSERT_EQ(labels.size(), 1u);  // an unknown id is left out
    EXPECT_EQ(labels[0].second, (std::map<std::string, MenuValue>{{"label", std::string("--------------")}}));
    const auto [same_revision, shallow] = host_->layout(0, 0, {"label"});
    EXPECT_EQ(same_revision, revision);
    EXPECT_TRUE(shallow.children.empty());
    const auto [item_revision, single] = host_->layout(2);
    EXPECT_EQ(single.id, 2);
    EXPECT_EQ(text_of(single.properties.at("label")), kFreshMenu[1].label);

    EXPECT_THROW(host_->layout(99), std::runtime_error);
    EXPECT_FALSE(host_->send_event(99, "clicked"));
    sd_bus_message* reply = nullptr;
    ASSERT_TRUE(host_->call(
        "/MenuBar", "com.canonical.dbusmenu", "AboutToShow",
        [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 0); }, &reply));
    int need_update = -1;
    EXPECT_GE(sd_bus_message_read(reply, "b", &need_update), 0);
    EXPECT_EQ(need_update, 0);
    sd_bus_message_unref(reply);
    quit_with_status_zero();
}

TEST_F(TrayBusTest, OnlyAClickActsAndAClickedFeedIsSavedMarkedAndAnnounced) {
    TestService::Options service_options;
    service_options.port = OMBREL_SNI_TEST_SERVICE_PORT;
    TestService service(service_options);
    service.set_route("/pictures/global.jpg", {{"body", "global picture bytes"}, {"picture", "png"}});
    service.set_route(
        "/today",
        {{"body", nlohmann::json{{"file_name", "global.jpg"}, {"url", service.url("/pictures/global.jpg")}}.dump()}});
    start();
    const std::uint32_t first_revision = host_->layout().first;
    // A host that keeps the items it read once and follows ItemsPropertiesUpdated only.
    std::map<int, std::map<std::string, MenuValue>> kept;
    for (auto& [id, properties] : host_->group_properties({})) kept[id] = std::move(properties);

    // Hosts send these all the time; none of them is a command.
    EXPECT_TRUE(host_->send_event(1, "hovered"));
    EXPECT_TRUE(host_->send_event(2, "opened"));
    EXPECT_TRUE(host_->send_event(0, "closed"));
    EXPECT_TRUE(host_->send_event(3, "clicked"));  // "separator1" is disabled
    EXPECT_EQ(host_->send_event_group({{1, "hovered"}, {42, "clicked"}}), std::vector<std::int32_t>{42});

    ASSERT_TRUE(host_->send_event(2, "clicked"));  // "daily_global"
    ASSERT_TRUE(host_->wait_for_layout_updates(1)) << client_->stderr_text();
    ASSERT_TRUE(client_->wait_for_stderr_prefix("INFO - Downloaded wallpaper: global.jpg")) << client_->stderr_text();

    ASSERT_EQ(host_->layout_updates().size(), 1u);
    EXPECT_GT(host_->layout_updates()[0].first, first_revision);
    EXPECT_EQ(host_->layout_updates()[0].second, 0);
    EXPECT_EQ(host_->menu_signals(), (std::vector<std::string>{"ItemsPropertiesUpdated", "LayoutUpdated"}));
    ASSERT_EQ(host_->property_updates().size(), 1u);
    for (const auto& [id, properties] : host_->property_updates()[0])
        for (const auto& [name, value] : properties) kept[id][name] = value;
    EXPECT_EQ(text_of(kept[2].at("label")), kFreshMenu[1].label + kMark);
    EXPECT_EQ(text_of(kept[1].at("label")), kFreshMenu[0].label);
    EXPECT_EQ(kept.size(), 7u);
    EXPECT_EQ(lines_with_prefix(*client_, "INFO - Saved config"),
              std::vector<std::string>{"INFO - Saved config: refresh_mode = global"});
    EXPECT_EQ(read_file(data_dir() / "config.json"), "{\n  \"refresh_mode\": \"global\"\n}");
    EXPECT_EQ(read_file(data_dir() / "global.jpg"), whole_png("global picture bytes"));
    EXPECT_EQ(service.requests_for("/today").size(), 1u);

    const auto [revision, root] = host_->layout();
    EXPECT_EQ(revision, host_->layout_updates()[0].first);
    const auto items = read_menu_both_ways();
    ASSERT_EQ(items.size(), kFreshMenu.size());
    EXPECT_EQ(text_of(items[0].properties.at("label")), kFreshMenu[0].label);
    EXPECT_EQ(text_of(items[1].properties.at("label")), kFreshMenu[1].label + kMark);

    quit_with_status_zero();
}

// 打开Ombrel壁纸网站 with an opener that hangs: each click waits for it a few
// seconds, but on a lane of its own, so a feed click after sixteen of them
// takes effect at once rather than after the sixteen waits.
TEST_F(TrayBusTest, AHangingWebsiteOpenerDelaysNoFeedClick) {
    TempDir scratch;
    const auto started = scratch.path() / "started";
    FakePrograms opener("xdg-open", "echo \"$1\" >> " + shell_quote(started.string()) + "\nexec sleep 5");
    ClientOptions opts = options();
    opts.path = opener.dir().string();
    client_ = std::make_unique<ClientProcess>(opts);
    ASSERT_TRUE(watcher_.wait_for_registrations(1)) << client_->stderr_text();
    host_ = std::make_unique<ItemClient>(bus_, item_name(*client_));
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(host_->send_event(5, "clicked"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(started) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(started)) << "the opener never ran: " << client_->stderr_text();
    ASSERT_TRUE(host_->send_event(2, "clicked"));
    EXPECT_TRUE(client_->wait_for_stderr_line(
        [](const std::string& line) { return line == "INFO - Saved config: refresh_mode = global"; },
        std::chrono::seconds(5)))
        << "the feed click waited for the website's opener: " << client_->stderr_text();
}

}  // namespace
}  // namespace ombrel::testing
