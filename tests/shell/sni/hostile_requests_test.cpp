// Requests any peer on the session bus may send the tray item: none of them may
// make the program build a reply that grows with the request, read it in more
// than linear time, pile up commands, or end it. Every call here gives up after
// 5 s, so an answer that takes longer fails the case.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/shell/sni/tray_fixture.h"

namespace ombrel::testing {
namespace {

class HostileRequestTest;

struct HostileCase {
    std::string name;
    // Runs between the start of the client and its registration (it may own bus names).
    std::function<void(HostileRequestTest&, pid_t client)> before_start;
    // Sends the request and checks the answer and the log.
    std::function<void(HostileRequestTest&)> request;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

class HostileRequestTest : public TrayFixture, public ::testing::WithParamInterface<HostileCase> {
public:
    // The client waits at a gate (a shell that execs it, so the pid stays) until
    // the case has done what must come first.
    void start(const HostileCase& hostile) {
        ClientOptions opts = options();
        opts.args = {"-c", "read -r go && exec \"$0\"", opts.executable};
        opts.executable = "/bin/sh";
        client_ = std::make_unique<ClientProcess>(opts);
        if (hostile.before_start) hostile.before_start(*this, client_->pid());
        ASSERT_TRUE(client_->send_line("go"));
        ASSERT_TRUE(watcher_.wait_for_registrations(1)) << client_->stderr_text();
        host_ = std::make_unique<ItemClient>(bus_, watcher_.registrations().front());
    }

    std::vector<std::string> log(const std::string& prefix) const { return lines_with_prefix(*client_, prefix); }
    std::string owner_of(const std::string& name) const { return name_owner(bus_, name); }

    // Owns `name` on a connection of its own for the rest of the test.
    void squat(const std::string& name) {
        squatters_.push_back(bus_.connect());
        ASSERT_GE(sd_bus_request_name(squatters_.back().get(), name.c_str(), 0), 0);
    }

    FakeWatcher watcher_{bus_};
    std::unique_ptr<ClientProcess> client_;
    std::unique_ptr<ItemClient> host_;
    std::vector<Bus> squatters_;
};

// Appends `count` copies of `name` as an `as`.
int append_names(sd_bus_message* m, const std::string& name, std::size_t count) {
    int r = sd_bus_message_open_container(m, 'a', "s");
    for (std::size_t i = 0; i < count && r >= 0; ++i) r = sd_bus_message_append_basic(m, 's', name.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

const std::vector<HostileCase> kHostileCases = {
    {"GetGroupPropertiesAsksForOneIdAQuarterMillionTimes", nullptr,
     [](HostileRequestTest& t) {
         // A million and more also fit in one message; this many already made a reply 150 times the request.
         const std::vector<int> ids(250'000, 1);
         const auto groups = t.host_->group_properties(ids, {});
         ASSERT_EQ(groups.size(), 1u);  // each known id once
         EXPECT_EQ(groups[0].first, 1);
         EXPECT_EQ(text_of(groups[0].second.at("label")), "每日壁纸刷新(中国)");
     }},
    {"GetLayoutWithTwoHundredThousandPropertyNames", nullptr,
     [](HostileRequestTest& t) {
         std::string error;
         EXPECT_FALSE(t.host_->call(
             "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
             [](sd_bus_message* m) {
                 const int r = sd_bus_message_append(m, "ii", 0, -1);
                 return r < 0 ? r : append_names(m, "label", 200'000);
             },
             nullptr, &error));
         // Refused, not answered late: every call here gives up after 5 s (Timeout).
         EXPECT_EQ(error, "org.freedesktop.DBus.Error.LimitsExceeded");
         // A list as long as hosts send is still answered in full.
         const auto [revision, root] = t.host_->layout(0, -1, std::vector<std::string>(32, "label"));
         ASSERT_EQ(root.children.size(), 6u);
         EXPECT_EQ(root.children[5].properties.size(), 1u);
     }},
    {"EventGroupWithFiveThousandClicks", nullptr,
     [](HostileRequestTest& t) {
         // "daily_china" with no service: 16 clicks pass, and their feed commands, each switching the
         // feed on or off, collapse while they wait; an even number of them leaves it off.
         const std::vector<std::pair<int, std::string>> clicks(5000, {1, "clicked"});
         EXPECT_TRUE(t.host_->send_event_group(clicks).empty());
         const auto saved = [&] { return t.log("INFO - Saved config"); };
         const auto ends_off = [&] {
             const auto lines = saved();
             return !lines.empty() && lines.back() == "INFO - Saved config: refresh_mode = none";
         };
         ASSERT_TRUE(t.client_->wait_for_stderr_line([&](const std::string&) { return ends_off(); }))
             << t.client_->stderr_text();
         ASSERT_TRUE(t.client_->still_running_after(std::chrono::milliseconds(500)));
         EXPECT_TRUE(ends_off()) << t.client_->stderr_text();
         EXPECT_LE(saved().size(), 16u);
         EXPECT_EQ(t.log("WARN"),
                   std::vector<std::string>{"WARN - Too many menu clicks at once; dropping those beyond 16 waiting"});
     }},
    {"AnotherPeerOwnsTheItemNameFirst",
     [](HostileRequestTest& t, pid_t client) {
         t.squat("org.kde.StatusNotifierItem-" + std::to_string(client) + "-1");
     },
     [](HostileRequestTest& t) {
         // The next name is the item's, and it registers as before, under its unique name.
         ASSERT_EQ(t.watcher_.registrations().size(), 1u);
         EXPECT_EQ(t.owner_of("org.kde.StatusNotifierItem-" + std::to_string(t.client_->pid()) + "-2"),
                   t.watcher_.registrations().front());
         EXPECT_TRUE(t.log("WARN").empty()) << t.client_->stderr_text();
     }},
};

TEST_P(HostileRequestTest, IsAnsweredBoundedAndTheItemCarriesOn) {
    start(GetParam());
    ASSERT_TRUE(host_) << client_->stderr_text();
    GetParam().request(*this);

    // The item still answers and quits as asked.
    EXPECT_EQ(host_->layout().second.children.size(), 6u);
    ASSERT_TRUE(host_->send_event(6, "clicked"));
    const auto exit = client_->wait_for_exit();
    ASSERT_TRUE(exit) << "still running after quit";
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit) << "\n" << client_->stderr_text();
}

INSTANTIATE_TEST_SUITE_P(Requests, HostileRequestTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ombrel::testing
