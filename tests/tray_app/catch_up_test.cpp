#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "desktop/login_item_launchd.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"
#include "tray_app/catch_up_rules.h"
#include "tray_app/feed_catch_up.h"
#include "tray_app/menu_commands.h"
#include "tray_app/tray_app.h"
#include "tray_app/tray_menu.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using Clock = CatchUpRules::Clock;

TEST(CatchUpRulesTest, AWakeUpdatesAtMostOnceAMinute) {
    CatchUpRules rules;
    const Clock::time_point t0{};
    EXPECT_TRUE(rules.wake(t0));
    EXPECT_FALSE(rules.wake(t0 + 1s));   // Windows sends two messages for one resume
    EXPECT_FALSE(rules.wake(t0 + 59s));  // a lid shut and opened again
    EXPECT_TRUE(rules.wake(t0 + 60s));
    EXPECT_FALSE(rules.wake(t0 + 61s));  // counted from the last wake that updated
    EXPECT_TRUE(rules.wake(t0 + 10min));
}

TEST(CatchUpRulesTest, ABurstOfNetworkEventsSettlesOnceAndCountsOnlyAfterAFailureForWantOfANetwork) {
    const Clock::time_point t0{};
    CatchUpRules rules;
    EXPECT_FALSE(rules.network_settles_at());
    EXPECT_FALSE(rules.network_settled(t0 + 1h, true));  // no event, no update

    // Ten events 300 ms apart: the network settles 2 s after the last.
    for (int i = 0; i < 10; ++i) rules.network_up(t0 + i * 300ms);
    const auto last = t0 + 9 * 300ms;
    ASSERT_EQ(rules.network_settles_at(), last + 2s);
    EXPECT_FALSE(rules.network_settled(last + 1999ms, true));
    EXPECT_TRUE(rules.network_settled(last + 2s, true));
    EXPECT_FALSE(rules.network_settled(last + 3s, true));  // used up: one update for the burst
    EXPECT_FALSE(rules.network_settles_at());

    // The feed is up to date: the settled events are used up without an update.
    rules.network_up(t0 + 1h);
    EXPECT_FALSE(rules.network_settled(t0 + 1h + 2s, false));
    EXPECT_FALSE(rules.network_settled(t0 + 1h + 3s, true));
}

TEST(RefreshModeChoiceTest, RemembersWhetherTheLastUpdateOfTheChosenFeedFailedForWantOfANetwork) {
    RefreshModeChoice refresh(RefreshMode::global);
    EXPECT_FALSE(refresh.last_update_wanted_network());
    struct Case {
        const char* name;
        Status outcome;
        bool wanted_network;
    };
    const Case cases[] = {
        {"no network", make_no_network("Couldn't connect to server"), true},
        {"cancelled: says nothing", make_cancelled("cancelled"), true},
        {"an answer that is not a record", make_error("not a wallpaper record"), false},
        {"no network again", make_no_network("Timeout was reached"), true},
        {"set", Status{}, false},
        {"refused by the desktop", make_refused("not allowed"), false},
    };
    for (const Case& c : cases) {
        refresh.note_update(refresh.generation(), c.outcome);
        EXPECT_EQ(refresh.last_update_wanted_network(), c.wanted_network) << c.name;
    }

    refresh.note_update(refresh.generation(), make_no_network("Couldn't resolve host name"));
    const std::uint64_t before = refresh.generation();
    static_cast<void>(refresh.choose(RefreshMode::china));
    EXPECT_FALSE(refresh.last_update_wanted_network()) << "the new feed has not been asked for";
    refresh.note_update(before, make_no_network("Couldn't connect to server"));
    EXPECT_FALSE(refresh.last_update_wanted_network()) << "an update for the older choice";
}

// Counts the catch-up's updates.
struct Updates {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::atomic<bool> wanted_network{true};

    void update() {
        const std::lock_guard<std::mutex> lock(mutex);
        ++count;
        changed.notify_all();
    }
    // The count once it has stayed the same for `quiet`.
    int settled_count(std::chrono::milliseconds quiet) {
        std::unique_lock<std::mutex> lock(mutex);
        for (int seen = -1; seen != count;) {
            seen = count;
            changed.wait_for(lock, quiet, [&] { return count != seen; });
        }
        return count;
    }
};

TEST(FeedCatchUpTest, ABurstOfNetworkEventsMakesOneUpdateOnlyWhileTheLastOneWantedANetwork) {
    Updates updates;
    FeedCatchUp catch_up([&] { updates.update(); }, [&] { return updates.wanted_network.load(); }, 100ms);
    for (int i = 0; i < 10; ++i) catch_up.network_up();
    EXPECT_EQ(updates.settled_count(500ms), 1);

    updates.wanted_network = false;
    for (int i = 0; i < 10; ++i) catch_up.network_up();
    EXPECT_EQ(updates.settled_count(500ms), 1) << "the feed was up to date";
}

TEST(FeedCatchUpTest, WakesOfOneMinuteMakeOneUpdateWhateverTheNetworkSaid) {
    Updates updates;
    updates.wanted_network = false;
    FeedCatchUp catch_up([&] { updates.update(); }, [&] { return updates.wanted_network.load(); }, 100ms);
    catch_up.woke();
    catch_up.woke();
    catch_up.woke();
    EXPECT_EQ(updates.settled_count(300ms), 1);
}

// The whole road: the HTTP client decides "no network", the update keeps it, the
// feed command hands it to the owner of the refresh mode, and the catch-up asks it.
class FeedOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensure_logger_installed();
        std::filesystem::create_directories(home_.data_dir());
    }

    std::unique_ptr<TrayApp> app_for(const std::string& service) {
        PipelineConfig pipeline;
        pipeline.service_base_url = service;
        pipeline.data_directory = DataDirectory::in_home();
        pipeline.set_wallpaper = [](const std::string&) { return Status{}; };
        auto app = std::make_unique<TrayApp>(
            backend_, std::move(pipeline), desktop::UrlOpenerTable{},
            desktop::LaunchAtLogin(kLaunchAgent, desktop::LoginEntry{"Ombrel Wallpaper", "/bin/sh", {}, {}}), notices_);
        EXPECT_TRUE(create_tray_icon(*app, shell::Icon{}, RefreshMode::none).ok());
        return app;
    }

    static inline const desktop::LoginItemMethod kLaunchAgent[] = {desktop::launchd_login_item()};
    testing::TempHome home_;
    testing::FakeBackend backend_;
    UserNotices notices_{backend_, ""};
};

TEST_F(FeedOutcomeTest, AFeedCommandThatFindsNoServerWantedANetworkAndOneAnsweredWithAnErrorDidNot) {
    testing::CapturedStderr quiet;
    auto offline = app_for("http://127.0.0.1:1");  // nothing listens on port 1
    const auto refused = apply_refresh_mode(*offline, offline->refresh.choose(RefreshMode::global));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.no_network()) << refused.error();
    EXPECT_TRUE(offline->refresh.last_update_wanted_network());
    offline.reset();

    testing::TestService service;
    service.set_route("/today", {{"status", 500}, {"body", "<html>oops</html>"}});
    auto online = app_for(service.base_url());
    const auto answered = apply_refresh_mode(*online, online->refresh.choose(RefreshMode::global));
    ASSERT_FALSE(answered.ok());
    EXPECT_FALSE(answered.no_network()) << answered.error();
    EXPECT_FALSE(online->refresh.last_update_wanted_network());
}

}  // namespace
}  // namespace ombrel
