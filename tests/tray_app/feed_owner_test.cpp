// The feed's owner on its own thread: the events that may lead to a picture, served in
// order, against pictures scripted in the test or the real updater and a local service.
#include "tray_app/feed_owner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/login_item_launchd.h"
#include "state/config_file.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"
#include "tray_app/command_lanes.h"
#include "tray_app/menu_dispatch.h"
#include "tray_app/tray_app.h"
#include "tray_app/tray_menu.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kMark = " \xE2\x9C\x93";
const desktop::LoginItemMethod kLaunchAgent[] = {desktop::launchd_login_item()};

// Waits until `done` says true, looking every few milliseconds; false after `limit`.
template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = 10s) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Pictures that the test scripts: each update takes a random moment (cancelled at once by a
// newer choice), and ends as the script says: no network, an error of the service, or a
// picture set. It checks what must always hold as it goes.
class ScriptedPictures {
public:
    explicit ScriptedPictures(unsigned seed) : random_(seed) {}

    FeedPictures pictures() {
        return {[this](Download, RefreshMode mode, const CancelCheck& cancelled) { return update(mode, cancelled); },
                [this](RefreshMode mode) { return reapply(mode); }, [] {}};
    }

    // The owner whose state a set is checked against.
    void watch(const FeedOwner& owner) { owner_ = &owner; }

    std::atomic<bool> offline{false};
    std::atomic<int> service_error_percent{0};
    std::atomic<int> longest_ms{0};  // the longest an update takes
    std::atomic<bool> hold_reapply{false};

    std::atomic<int> updates{0};
    std::atomic<int> most_at_once{0};
    std::atomic<int> reapplies{0};
    std::atomic<int> wrong{0};  // a set or re-apply for a feed not in effect
    struct Set {
        RefreshMode feed;
        std::uint64_t generation;
    };
    std::vector<Set> sets() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return sets_;
    }

private:
    Status update(RefreshMode mode, const CancelCheck& cancelled) {
        const int now = ++at_once_;
        for (int most = most_at_once; now > most && !most_at_once.compare_exchange_weak(most, now);) {
        }
        ++updates;
        const auto took = std::chrono::microseconds(pick(0, longest_ms.load() * 1000));
        const auto until = Clock::now() + took;
        Status outcome;
        while (Clock::now() < until && !cancelled()) std::this_thread::sleep_for(50us);
        if (cancelled()) {
            outcome = make_cancelled("cancelled: another feed was chosen");
        } else if (offline) {
            outcome = make_no_network("Couldn't connect to server");
        } else if (pick(0, 99) < service_error_percent) {
            outcome = make_error("not a wallpaper record");
        } else {
            const AppState in_effect = owner_->state();
            if (in_effect.refresh_mode != mode) ++wrong;
            const std::lock_guard<std::mutex> lock(mutex_);
            sets_.push_back({mode, in_effect.generation});
        }
        --at_once_;
        return outcome;
    }

    Status reapply(RefreshMode mode) {
        if (owner_ != nullptr && owner_->state().refresh_mode != mode) ++wrong;
        ++reapplies;
        while (hold_reapply) std::this_thread::sleep_for(1ms);
        return {};
    }

    int pick(int low, int high) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return high <= low ? low : std::uniform_int_distribution<int>(low, high)(random_);
    }

    mutable std::mutex mutex_;
    std::mt19937 random_;
    std::vector<Set> sets_;
    std::atomic<int> at_once_{0};
    const FeedOwner* owner_ = nullptr;
};

// Times of milliseconds, so cycles, settling and retries happen within the test.
FeedOwner::Options quick_owner(ScriptedPictures& pictures) {
    FeedOwner::Options options;
    options.pause = WorkerPause(20ms);
    options.pause.clock_check = 10ms;
    options.catch_up.wake_spacing = 30ms;
    options.catch_up.network_settle = 5ms;
    options.catch_up.offline_retries = {5ms, 10ms, 20ms};
    options.pictures = pictures.pictures();
    return options;
}

// The app on a fake backend with scripted pictures, its clicks through the real dispatch
// into lanes with threads of their own.
class OwnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensure_logger_installed();
        fs::create_directories(home_.path() / "Library");
        fs::create_directories(home_.data_dir());
    }
    void TearDown() override { stop(); }

    void start(RefreshMode mode, FeedOwner::Options options) {
        PipelineConfig pipeline;
        pipeline.data_directory = DataDirectory::in_home();
        app_ = std::make_unique<TrayApp>(
            backend_, std::move(pipeline), desktop::UrlOpenerTable{},
            desktop::LaunchAtLogin(kLaunchAgent, desktop::LoginEntry{"Ombrel Wallpaper", "/bin/sh", {}, {}}), notices_,
            mode, std::move(options));
        lanes_ = CommandLanes::start(app_->feed.events());
        ASSERT_TRUE(create_tray_icon(*app_, shell::Icon{}, mode).ok());
    }
    void stop() {
        lanes_.reset();
        app_.reset();
    }

    void click(const std::string& id) { dispatch_menu_choice(*app_, *lanes_, id); }

    // The scripted pictures of the next start; they outlive the app that uses them.
    ScriptedPictures& scripted(unsigned seed) {
        stop();
        return scripted_.emplace(seed);
    }

    // Waits until every lane, the owner's events included, has served what came before. A
    // full lane would let the marker pass early: first each has room again.
    bool settled(std::chrono::milliseconds limit = 20s) {
        if (!eventually(
                [&] {
                    return lanes_->has_room(Lane::refresh_mode) && lanes_->has_room(Lane::settings) &&
                           lanes_->has_room(Lane::website);
                },
                limit))
            return false;
        auto done = std::make_shared<std::promise<void>>();
        auto served = done->get_future();
        lanes_->after_all([done] { done->set_value(); });
        return served.wait_for(limit) == std::future_status::ready;
    }

    testing::TempHome home_;
    testing::FakeBackend backend_;
    UserNotices notices_{backend_, ""};
    std::optional<ScriptedPictures> scripted_;
    std::unique_ptr<TrayApp> app_;
    std::unique_ptr<CommandLanes> lanes_;
};

using FeedOwnerTest = OwnerFixture;

// An offline start where nothing reports the network coming back (no bus, a proxy, wine):
// the offline retries bring the picture once the service can be reached, without an event.
TEST_F(FeedOwnerTest, AnOfflineStartSetsThePictureByTheRetriesAlone) {
    testing::CapturedStderr log;
    ScriptedPictures& pictures = scripted(1);
    pictures.offline = true;
    FeedOwner::Options options = quick_owner(pictures);
    options.pause = WorkerPause(1h);  // the cycle plays no part
    start(RefreshMode::global, std::move(options));
    pictures.watch(app_->feed);
    app_->feed.restore(RefreshMode::global);
    ASSERT_TRUE(eventually([&] { return pictures.updates >= 3; })) << "retried while offline";
    pictures.offline = false;
    ASSERT_TRUE(eventually([&] { return !pictures.sets().empty(); })) << log.text();
    // Online and set: nothing more until the cycle, an hour away.
    const int after = pictures.updates;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(pictures.updates, after);
    EXPECT_EQ(pictures.wrong, 0);
    stop();
    EXPECT_NE(log.text().find("ERROR - Failed to restore wallpaper on startup: Couldn't connect to server\n"
                              "INFO - Restored refresh mode: global\n"),
              std::string::npos)
        << log.text();
}

TEST_F(FeedOwnerTest, AServiceThatAnswersWithAnErrorIsNotAskedAgainBeforeTheCycle) {
    testing::CapturedStderr log;
    ScriptedPictures& pictures = scripted(2);
    pictures.service_error_percent = 100;
    FeedOwner::Options options = quick_owner(pictures);
    options.pause = WorkerPause(1h);
    start(RefreshMode::china, std::move(options));
    app_->feed.restore(RefreshMode::china);
    ASSERT_TRUE(eventually([&] { return pictures.updates >= 1; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(pictures.updates, 1);
}

// A wake updates at once, once within the spacing; nothing with the refresh off; a sleep the
// clocks show is a wake even when no notice came.
TEST_F(FeedOwnerTest, AWakeUpdatesAtOnceAndASleepTheClocksShowIsAWakeToo) {
    testing::CapturedStderr log;
    ScriptedPictures& pictures = scripted(3);
    FeedOwner::Options options = quick_owner(pictures);
    options.pause = WorkerPause(1h);
    options.pause.clock_check = 20ms;
    options.catch_up.wake_spacing = 1h;
    auto slept = std::make_shared<std::atomic<bool>>(false);
    options.pause.read_clocks = [slept] {
        platform::MachineClocks now = platform::read_machine_clocks();
        if (*slept) now.passed += 8h;
        return now;
    };
    start(RefreshMode::none, std::move(options));
    pictures.watch(app_->feed);
    app_->feed.woke();
    ASSERT_TRUE(settled());
    EXPECT_EQ(pictures.updates, 0) << "the refresh is off";

    click("daily_global");
    ASSERT_TRUE(settled());
    ASSERT_EQ(pictures.updates, 1) << "the choice's own update";
    app_->feed.woke();
    app_->feed.woke();
    ASSERT_TRUE(settled());
    EXPECT_EQ(pictures.updates, 2) << "one update for the wakes within the spacing";

    // The night: no notice, the clocks say 8 h passed. The spacing counts passed time, so it
    // is a wake after the last one.
    *slept = true;
    EXPECT_TRUE(eventually([&] { return pictures.updates == 3; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pictures.updates, 3);
}

TEST_F(FeedOwnerTest, ABurstOfDesktopChangesWhileTheOwnerIsBusyMakesOneReapply) {
    ScriptedPictures& pictures = scripted(4);
    FeedOwner::Options options = quick_owner(pictures);
    options.pause = WorkerPause(1h);
    start(RefreshMode::global, std::move(options));
    pictures.watch(app_->feed);
    pictures.hold_reapply = true;
    app_->feed.desktop_changed();
    ASSERT_TRUE(eventually([&] { return pictures.reapplies == 1; }));
    for (int i = 0; i < 10; ++i) app_->feed.desktop_changed();
    pictures.hold_reapply = false;
    ASSERT_TRUE(settled());
    EXPECT_EQ(pictures.reapplies, 2);

    // With the refresh off, nothing goes back.
    click("daily_global");
    app_->feed.desktop_changed();
    ASSERT_TRUE(settled());
    EXPECT_EQ(pictures.reapplies, 2);
}

// The restore waits behind an event while a click switches the refresh off: the click is
// what holds, and the saved feed is neither updated nor given a cycle.
TEST_F(FeedOwnerTest, ARestoreThatAClickCameBeforeDoesNothing) {
    testing::CapturedStderr log;
    ScriptedPictures& pictures = scripted(5);
    start(RefreshMode::global, quick_owner(pictures));
    pictures.watch(app_->feed);
    pictures.hold_reapply = true;
    app_->feed.desktop_changed();
    ASSERT_TRUE(eventually([&] { return pictures.reapplies == 1; }));
    app_->feed.restore(RefreshMode::global);
    click("daily_global");  // the saved feed again: off
    pictures.hold_reapply = false;
    ASSERT_TRUE(settled());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pictures.updates, 0);
    EXPECT_FALSE(app_->feed.state().refreshing);
    EXPECT_EQ(app_->feed.state().refresh_mode, RefreshMode::none);
    EXPECT_EQ(log.text().find("Restored refresh mode"), std::string::npos) << log.text();
}

// Thousands of events in a random order against scripted pictures with random delays, on
// every thread the product uses; after each run what must hold holds.
TEST_F(FeedOwnerTest, RandomInterleavingsOfEveryEventKeepTheFeedConsistent) {
    constexpr int kEvents = 1200;
    for (const unsigned seed : {11u, 22u, 33u}) {
        SCOPED_TRACE(seed);
        testing::CapturedStderr quiet;
        fs::remove(home_.data_dir() / "config.json");
        fs::remove_all(home_.path() / "Library/LaunchAgents");
        backend_.menu_updates.clear();
        ScriptedPictures& pictures = scripted(seed);
        pictures.longest_ms = 2;
        pictures.service_error_percent = 10;
        std::mt19937 random(seed);
        const auto chance = [&random](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(random) < percent;
        };
        start(RefreshMode::global, quick_owner(pictures));
        pictures.watch(app_->feed);
        app_->feed.restore(RefreshMode::global);

        RefreshMode chosen = RefreshMode::global;
        std::vector<RefreshMode> mode_of_generation{RefreshMode::global};  // [0]: the start's
        int bursts = 0;
        const auto started = Clock::now();
        for (int i = 0; i < kEvents; ++i) {
            const int event = std::uniform_int_distribution<int>(0, 99)(random);
            if (event < 20) {
                const RefreshMode feed = chance(50) ? RefreshMode::china : RefreshMode::global;
                click(feed == RefreshMode::china ? "daily_china" : "daily_global");
                chosen = mode_after_choice(chosen, feed);
                mode_of_generation.push_back(chosen);
            } else if (event < 23) {
                click("autostart");  // clicks beyond a full lane are dropped, as in the product
            } else if (event < 33) {
                app_->feed.woke();
            } else if (event < 43) {
                app_->feed.network_up();
            } else if (event < 48) {
                pictures.offline = !pictures.offline;
            } else if (event < 58) {
                ++bursts;
                for (int n = 0; n < 5; ++n) app_->feed.desktop_changed();
            } else {
                // The cycle's ticks, the settling and the retries come due meanwhile.
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random)));
            }
        }
        pictures.offline = false;
        if (!settled()) {
            std::fprintf(stderr, "seed %u: the app did not serve its events within 20 s\n", seed);
            std::_Exit(1);  // a hung owner would hang the test's end too
        }
        const auto took = Clock::now() - started;

        EXPECT_EQ(pictures.most_at_once, 1) << "at most one transfer at a time";
        EXPECT_EQ(pictures.wrong, 0) << "a picture set or put back for a feed not in effect";
        const AppState in_effect = app_->feed.state();
        EXPECT_EQ(in_effect.refresh_mode, chosen);
        EXPECT_EQ(in_effect.generation + 1, mode_of_generation.size());
        EXPECT_EQ(in_effect.refreshing, chosen != RefreshMode::none);
        EXPECT_EQ(testing::read_file(home_.data_dir() / "config.json"), config_file_text(chosen));
        for (const auto& set : pictures.sets()) {
            ASSERT_LT(set.generation, mode_of_generation.size());
            EXPECT_EQ(set.feed, mode_of_generation[set.generation]) << "set for a choice no longer in effect";
        }
        EXPECT_LE(pictures.reapplies, 2 * bursts) << "one re-apply per burst, and one more for a change during it";
        const auto menus = backend_.menus();
        ASSERT_FALSE(menus.empty());
        EXPECT_EQ(menus.back()[0].label.ends_with(kMark), chosen == RefreshMode::china);
        EXPECT_EQ(menus.back()[1].label.ends_with(kMark), chosen == RefreshMode::global);
        EXPECT_EQ(menus.back()[3].label.ends_with(kMark),
                  fs::exists(home_.path() / "Library/LaunchAgents/Ombrel Wallpaper.plist"));

        // Quit from the tray ends the program at once, whatever runs.
        try {
            click("quit");
            ADD_FAILURE() << "quit did not ask the shell to exit";
        } catch (const testing::ExitRequested& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        // Nothing is set once the refresh is off and that choice was served.
        if (chosen != RefreshMode::none) click(chosen == RefreshMode::china ? "daily_china" : "daily_global");
        ASSERT_TRUE(settled());
        const std::size_t sets_when_off = pictures.sets().size();
        app_->feed.woke();
        app_->feed.network_up();
        app_->feed.desktop_changed();
        const int reapplies = pictures.reapplies;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(pictures.sets().size(), sets_when_off);
        EXPECT_EQ(pictures.reapplies, reapplies);
        stop();
        std::printf("seed %u: %d events served in %lld ms, %d updates, %zu pictures set\n", seed, kEvents,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                    pictures.updates.load(), pictures.sets().size());
    }
}

// Sets the pictures it is given, counting them; the updater's own pipeline against a local service.
struct CountingSetter {
    std::mutex mutex;
    std::vector<std::string> paths;
    DesktopPictureSetter function() {
        return [this](const std::string& path) {
            const std::lock_guard<std::mutex> lock(mutex);
            paths.push_back(path);
            return Status{};
        };
    }
    std::vector<std::string> set() {
        const std::lock_guard<std::mutex> lock(mutex);
        return paths;
    }
};

// What hung the app before: a Space switch and a feed click while the cycle's update waits for
// the service. The re-apply, the click, the cycle and 开机自启动 now meet on one queue and no
// lock is held across the update: the click cancels the update at once, 开机自启动 answers
// at once, and the clicked feed's picture is set.
TEST_F(OwnerFixture, ASpaceSwitchAndAFeedClickWhileTheCycleWaitsForTheServiceLeaveTheAppResponsive) {
    testing::CapturedStderr log;
    testing::TestService service;
    for (const auto& [path, name] : {std::pair{"/today", "global.png"}, std::pair{"/zh-cn/today", "china.png"}}) {
        service.set_route(std::string("/pic/") + name, {{"body", name}, {"picture", "png"}});
        service.set_route(
            path,
            {{"body", nlohmann::json{{"file_name", name}, {"url", service.url(std::string("/pic/") + name)}}.dump()}});
    }
    CountingSetter setter;
    PipelineConfig pipeline;
    pipeline.service_base_url = service.base_url();
    pipeline.data_directory = DataDirectory::in_home();
    pipeline.set_wallpaper = setter.function();
    FeedOwner::Options options;
    options.pause = WorkerPause(50ms);
    app_ = std::make_unique<TrayApp>(
        backend_, std::move(pipeline), desktop::UrlOpenerTable{},
        desktop::LaunchAtLogin(kLaunchAgent, desktop::LoginEntry{"Ombrel Wallpaper", "/bin/sh", {}, {}}), notices_,
        RefreshMode::none, std::move(options));
    lanes_ = CommandLanes::start(app_->feed.events());
    ASSERT_TRUE(create_tray_icon(*app_, shell::Icon{}, RefreshMode::none).ok());

    click("daily_global");
    ASSERT_TRUE(eventually([&] { return setter.set().size() == 1; })) << log.text();
    // The service stalls: the next cycle's update waits for its answer.
    const std::size_t asked = service.requests_for("/today").size();
    service.set_route("/today", {{"body", "{}"}, {"delay", 30.0}});
    ASSERT_TRUE(eventually([&] { return service.requests_for("/today").size() > asked; }));

    const auto clicked = Clock::now();
    app_->feed.desktop_changed();
    click("daily_china");
    app_->feed.desktop_changed();
    click("autostart");
    EXPECT_TRUE(eventually([&] { return log.text().find("INFO - Autostart enabled\n") != std::string::npos; }, 5s))
        << log.text();
    EXPECT_TRUE(eventually(
        [&] {
            const auto set = setter.set();
            return !set.empty() && set.back().ends_with("china.png");
        },
        5s))
        << log.text();
    EXPECT_LT(Clock::now() - clicked, 5s);
    ASSERT_TRUE(settled(5s));
    const auto menus = backend_.menus();
    EXPECT_EQ(menus.back()[0].label, "每日壁纸刷新(中国)" + kMark);
    EXPECT_EQ(menus.back()[3].label, "开机自启动" + kMark);
    stop();  // the stalled request is cancelled: no wait for the service's 30 s
}

}  // namespace
}  // namespace ombrel
