#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/manifest.h"
#include "tests/shell/sni/tray_fixture.h"
#include "tests/support/test_service.h"

namespace ombrel::testing {
namespace {

// One org.freedesktop.Notifications.Notify call as the server received it.
struct NotifyCall {
    std::string app_name;
    std::uint32_t replaces_id = 0;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // strings as they are, bytes as their number
    std::int32_t timeout = 0;
};

// Owns org.freedesktop.Notifications on a connection of its own and records every Notify call.
class FakeNotificationServer {
public:
    explicit FakeNotificationServer(const PrivateBus& bus) : bus_(bus.connect()) {
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", on_notify, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};
        if (sd_bus_add_object_vtable(bus_.get(), object_.out(), "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", vtable, this) < 0 ||
            sd_bus_request_name(bus_.get(), "org.freedesktop.Notifications", 0) < 0)
            throw std::runtime_error("cannot play the notification server");
    }

    bool wait_for_calls(std::size_t count) {
        return pump_until(bus_.get(), [&] { return calls_.size() >= count; });
    }
    // Answers whatever comes for `period`.
    void listen_for(std::chrono::milliseconds period) {
        pump_until(
            bus_.get(), [] { return false; }, period);
    }
    const std::vector<NotifyCall>& calls() const { return calls_; }

private:
    static int on_notify(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto& self = *static_cast<FakeNotificationServer*>(userdata);
        NotifyCall call;
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        int r = sd_bus_message_read(m, "susss", &app, &call.replaces_id, &icon, &summary, &body);
        if (r < 0) return r;
        call.app_name = app;
        call.icon = icon;
        call.summary = summary;
        call.body = body;
        char** actions = nullptr;
        if ((r = sd_bus_message_read_strv(m, &actions)) < 0) return r;
        for (char** a = actions; a != nullptr && *a != nullptr; ++a) {
            call.actions.emplace_back(*a);
            free(*a);
        }
        free(actions);
        if ((r = sd_bus_message_enter_container(m, 'a', "{sv}")) < 0) return r;
        while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
            const char* key = nullptr;
            if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
            const std::string name = key;
            char type = 0;
            const char* contents = nullptr;
            if ((r = sd_bus_message_peek_type(m, &type, &contents)) < 0) return r;
            if (contents != nullptr && contents[0] == 's') {
                const char* text = nullptr;
                if ((r = sd_bus_message_read(m, "v", "s", &text)) < 0) return r;
                call.hints[name] = text;
            } else if (contents != nullptr && contents[0] == 'y') {
                std::uint8_t byte = 0;
                if ((r = sd_bus_message_read(m, "v", "y", &byte)) < 0) return r;
                call.hints[name] = std::to_string(byte);
            } else if ((r = sd_bus_message_skip(m, "v")) < 0) {
                return r;
            }
            if ((r = sd_bus_message_exit_container(m)) < 0) return r;
        }
        if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
        if ((r = sd_bus_message_read(m, "i", &call.timeout)) < 0) return r;
        self.calls_.push_back(std::move(call));
        return sd_bus_reply_method_return(m, "u", static_cast<std::uint32_t>(self.calls_.size()));
    }

    Bus bus_;
    Slot object_;
    std::vector<NotifyCall> calls_;
};

// The Linux client with a saved feed, whose picture it downloads and then cannot
// set: its PATH is empty and no desktop is named, so no setter applies.
class NoticesBusTest : public TrayFixture {
protected:
    NoticesBusTest() {
        TestService::Options service_options;
        service_options.port = OMBREL_SNI_TEST_SERVICE_PORT;
        service_ = std::make_unique<TestService>(service_options);
        for (const char* feed : {"/today", "/zh-cn/today"}) {
            const std::string picture = std::string("/pictures") + feed + ".jpg";
            service_->set_route(picture, {{"body", "picture bytes"}, {"picture", "png"}});
            service_->set_route(feed, {{"body", nlohmann::json{{"file_name", std::string(feed).substr(1) + ".jpg"},
                                                               {"url", service_->url(picture)}}
                                                    .dump()}});
        }
        std::filesystem::create_directories(data_dir());
        write_file(data_dir() / "config.json", "{\n  \"refresh_mode\": \"global\"\n}");
    }

    void start() {
        client_ = std::make_unique<ClientProcess>(options());
        ASSERT_TRUE(watcher_.wait_for_registrations(1)) << client_->stderr_text();
        host_ = std::make_unique<ItemClient>(bus_, item_name(*client_));
    }

    // Clicks a menu item and waits for the command's failure line.
    void click_refresh_mode(int item, const std::string& failure_prefix) {
        ASSERT_TRUE(host_->send_event(item, "clicked"));
        ASSERT_TRUE(client_->wait_for_stderr_prefix(failure_prefix)) << client_->stderr_text();
    }

    static constexpr int kChinaItem = 1;
    static constexpr int kGlobalItem = 2;
    static constexpr int kQuitItem = 6;

    std::unique_ptr<TestService> service_;
    FakeWatcher watcher_{bus_};
    std::unique_ptr<ClientProcess> client_;
    std::unique_ptr<ItemClient> host_;
};

TEST_F(NoticesBusTest, EachReasonReachesTheServerOnceWithTheNoticeAndWhoSentIt) {
    FakeNotificationServer server(bus_);
    start();
    ASSERT_TRUE(server.wait_for_calls(1)) << client_->stderr_text();
    const NotifyCall& call = server.calls()[0];
    EXPECT_EQ(call.app_name, manifest::PRODUCT_NAME);
    EXPECT_EQ(call.replaces_id, 0u);
    EXPECT_EQ(call.icon, manifest::IDENTIFIER);
    EXPECT_EQ(call.summary, "无法设置桌面图片");
    EXPECT_NE(call.body.find("xwallpaper"), std::string::npos) << call.body;  // the Linux edition's advice
    EXPECT_TRUE(call.actions.empty());
    EXPECT_EQ(call.hints, (std::map<std::string, std::string>{{"desktop-entry", std::string(manifest::IDENTIFIER)},
                                                              {"urgency", "1"}}));
    EXPECT_EQ(call.timeout, -1);
    // The log line is there as before.
    EXPECT_TRUE(client_->wait_for_stderr_prefix("ERROR - Failed to restore wallpaper on startup: no supported desktop"))
        << client_->stderr_text();

    // The settings file cannot be written from now on: the next choice adds that reason only.
    std::filesystem::remove(data_dir() / "config.json");
    std::filesystem::create_directories(data_dir() / "config.json");
    click_refresh_mode(kChinaItem, "ERROR - Failed to handle China refresh mode: ");
    ASSERT_TRUE(server.wait_for_calls(2)) << client_->stderr_text();
    EXPECT_EQ(server.calls()[1].summary, "无法保存壁纸选择");
    click_refresh_mode(kGlobalItem, "ERROR - Failed to handle Global refresh mode: ");
    server.listen_for(std::chrono::milliseconds(300));
    EXPECT_EQ(server.calls().size(), 2u) << "each reason once";
}

TEST_F(NoticesBusTest, WithoutAServerTheLogSaysSoAndTheTrayGoesOn) {
    start();
    ASSERT_TRUE(client_->wait_for_stderr_prefix("WARN - No notice shown (no notification server?): "))
        << client_->stderr_text();
    // Nothing was kept to be sent later: a server that comes now hears nothing.
    FakeNotificationServer late(bus_);
    late.listen_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(late.calls().empty());

    ASSERT_TRUE(host_->send_event(kQuitItem, "clicked"));
    const auto exit = client_->wait_for_exit();
    ASSERT_TRUE(exit) << "still running after quit";
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
}

}  // namespace
}  // namespace ombrel::testing
