#include "tray_app/menu_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "desktop/login_item_launchd.h"
#include "state/config_file.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_env.h"
#include "tray_app/menu_commands.h"
#include "tray_app/menu_id_text.h"
#include "tray_app/tray_menu.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

const std::string kMark = " \xE2\x9C\x93";

// The application on a fake backend with launch at login through the launch agent
// and one tray icon; clicks go through the dispatch, on lanes that run at once.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensure_logger_installed();
        fs::create_directories(home_.path() / "Library");
        fs::create_directories(home_.data_dir());
        start(RefreshMode::none);
    }

    // The app as a start with `mode` saved leaves it, before any click.
    void start(RefreshMode mode, DataDirectory data_directory = DataDirectory::in_home()) {
        lanes_.reset();
        app_.reset();
        PipelineConfig pipeline = unreachable_service();
        pipeline.data_directory = std::move(data_directory);
        FeedOwner::Options inline_feed;
        inline_feed.runs_inline_for_tests = true;
        app_ = std::make_unique<TrayApp>(
            backend_, std::move(pipeline), desktop::UrlOpenerTable{},
            desktop::LaunchAtLogin(kLaunchAgent, desktop::LoginEntry{"Ombrel Wallpaper", "/bin/sh", {}, {}}), notices_,
            mode, std::move(inline_feed));
        lanes_ = CommandLanes::inline_for_tests(app_->feed.events());
        ASSERT_TRUE(create_tray_icon(*app_, shell::Icon{}, mode).ok());
    }

    // The saved feed restored at start, its cycle running: the restore's update fails at once,
    // as this build's service address cannot be reached.
    void start_refreshing(RefreshMode mode) {
        start(mode);
        testing::CapturedStderr quiet;
        app_->feed.restore(mode);
        ASSERT_TRUE(state().refreshing);
    }

    std::string handle(const std::string& id) {
        testing::CapturedStderr captured;
        dispatch_menu_choice(*app_, *lanes_, id);
        return captured.text();
    }

    AppState state() const { return app_->feed.state(); }

    const shell::MenuModel& last_menu() const { return backend_.menu_updates.back(); }

    fs::path agent_file() const { return home_.path() / "Library/LaunchAgents/Ombrel Wallpaper.plist"; }

    // A service address that cannot be reached, so every update fails at once.
    static PipelineConfig unreachable_service() {
        PipelineConfig pipeline;
        pipeline.service_base_url = "https://service.invalid";
        return pipeline;
    }

    static inline const desktop::LoginItemMethod kLaunchAgent[] = {desktop::launchd_login_item()};

    testing::TempHome home_;
    testing::FakeBackend backend_;
    UserNotices notices_{backend_, ""};
    std::unique_ptr<TrayApp> app_;
    std::unique_ptr<CommandLanes> lanes_;
};

TEST_F(MenuCommandsTest, UnknownIdsWarnWithTheirRendering) {
    EXPECT_EQ(handle("separator1"), "WARN - Unhandled menu item: MenuId(\"separator1\")\n");
    EXPECT_EQ(handle("Quit"), "WARN - Unhandled menu item: MenuId(\"Quit\")\n");  // case-sensitive
    EXPECT_TRUE(backend_.menu_updates.empty());
}

TEST(MenuIdText, EscapesQuotesBackslashesAndControls) {
    struct Case {
        std::string id;
        std::string rendered;
    };
    const Case cases[] = {
        {"", R"(MenuId(""))"},
        {"a\"b", R"(MenuId("a\"b"))"},
        {"a\\b", R"(MenuId("a\\b"))"},
        {"a\nb\tc\rd", R"(MenuId("a\nb\tc\rd"))"},
        {std::string("a\0b", 3), R"(MenuId("a\0b"))"},
        {"a\x01\x7f", R"(MenuId("a\u{1}\u{7f}"))"},
        {"退出", R"(MenuId("退出"))"},
    };
    for (const auto& c : cases) EXPECT_EQ(menu_id_debug_text(c.id), c.rendered);
}

TEST_F(MenuCommandsTest, AutostartTogglesAndRebuildsWithTheReportedState) {
    start(RefreshMode::global);

    EXPECT_EQ(handle("autostart"), "INFO - Autostart enabled\n");
    EXPECT_TRUE(fs::exists(agent_file()));
    ASSERT_EQ(backend_.menu_updates.size(), 1u);
    EXPECT_EQ(last_menu()[3].label, "开机自启动" + kMark);
    EXPECT_EQ(last_menu()[1].label, "每日壁纸刷新(国际)" + kMark);  // the mode in effect

    EXPECT_EQ(handle("autostart"), "INFO - Autostart disabled\n");
    EXPECT_FALSE(fs::exists(agent_file()));
    ASSERT_EQ(backend_.menu_updates.size(), 2u);
    EXPECT_EQ(last_menu()[3].label, "开机自启动");
}

TEST_F(MenuCommandsTest, FailedEnableIsLoggedAndTheMenuIsNotRebuilt) {
    fs::remove(home_.path() / "Library");
    EXPECT_EQ(handle("autostart"), "ERROR - Failed to toggle autostart: No such file or directory\n");
    EXPECT_TRUE(backend_.menu_updates.empty());
}

TEST_F(MenuCommandsTest, AFailedEnableIsToldOnceUntilAnEnableWorks) {
    using Ids = std::vector<std::string>;
    fs::remove(home_.path() / "Library");
    EXPECT_NE(handle("autostart"), "");
    EXPECT_NE(handle("autostart"), "");
    EXPECT_EQ(backend_.notice_ids(), Ids{"login_item_not_enabled"});

    fs::create_directories(home_.path() / "Library");
    EXPECT_EQ(handle("autostart"), "INFO - Autostart enabled\n");
    EXPECT_EQ(handle("autostart"), "INFO - Autostart disabled\n");
    fs::remove_all(home_.path() / "Library");
    EXPECT_NE(handle("autostart"), "");
    EXPECT_EQ(backend_.notice_ids(), (Ids{"login_item_not_enabled", "login_item_not_enabled"}));
}

// What macOS 13 and later answer while the user has switched the agent off under Login Items: the
// file is written, but the system still holds the agent back.
Status enable_switched_off(const desktop::LoginEntry&) { return make_refused(desktop::kLoginItemSwitchedOffError); }
Result<bool> never_enabled(const desktop::LoginEntry&) { return false; }
Status nothing_to_disable(const desktop::LoginEntry&) { return {}; }

TEST_F(MenuCommandsTest, AnAgentSwitchedOffInSystemSettingsIsToldWithItsOwnAdviceAndOpensLoginItems) {
    static const desktop::LoginItemMethod kSwitchedOff[] = {
        {desktop::always_applies, never_enabled, enable_switched_off, nothing_to_disable}};
    app_->launch_at_login =
        desktop::LaunchAtLogin(kSwitchedOff, desktop::LoginEntry{"Ombrel Wallpaper", "/bin/sh", {}, {}});

    EXPECT_EQ(handle("autostart"),
              std::string("ERROR - Failed to toggle autostart: ") + desktop::kLoginItemSwitchedOffError + "\n");
    EXPECT_TRUE(backend_.menu_updates.empty());  // no mark to show
    ASSERT_EQ(backend_.notices.size(), 1u);
    const shell::Notice& notice = backend_.notices.front();
    EXPECT_EQ(notice.id, "login_item_not_enabled");
    EXPECT_NE(notice.body.find("系统设置 › 通用 › 登录项"), std::string::npos) << notice.body;
    EXPECT_TRUE(notice.opens_login_items);
    EXPECT_EQ(notice.action_url, "");

    // Any other failure to switch it on keeps the advice about where the app lives.
    const shell::Notice moved = notice_for(NoticeReason::login_item_not_enabled, "");
    EXPECT_NE(moved.body, notice.body);
    EXPECT_FALSE(moved.opens_login_items);
}

// Each time the selected feed is chosen again (off, so nothing is downloaded) with
// the settings file writable or not: a failed save is told once, and again only
// after a save has worked.
TEST_F(MenuCommandsTest, AFailedSaveIsToldOnceUntilASaveWorks) {
    using Ids = std::vector<std::string>;
    const fs::path config = home_.data_dir() / "config.json";
    const auto choose_again = [&] {
        start(RefreshMode::china);
        return handle("daily_china");
    };
    fs::create_directories(config);  // a folder where the file goes: the write fails
    EXPECT_NE(choose_again().find("ERROR - Failed to save config: "), std::string::npos);
    choose_again();
    EXPECT_EQ(backend_.notice_ids(), Ids{"choice_not_saved"});
    EXPECT_EQ(state().refresh_mode, RefreshMode::none) << "the choice holds all the same";

    fs::remove(config);
    EXPECT_EQ(choose_again(), "INFO - Saved config: refresh_mode = none\n");
    EXPECT_EQ(backend_.notice_ids(), Ids{"choice_not_saved"});
    fs::remove(config);
    fs::create_directories(config);
    choose_again();
    EXPECT_EQ(backend_.notice_ids(), (Ids{"choice_not_saved", "choice_not_saved"}));
}

// The notice of an unsaved choice claims only what holds: here no picture was set (refresh
// off, or the service unreachable), and without a home there is no disk to check.
TEST_F(MenuCommandsTest, AnUnsavedChoiceSaysWhatHoldsAndWhatToDo) {
    struct Case {
        const char* name;
        RefreshMode start_mode;
        const char* click;
        bool home;
        const char* advice;
    };
    const Case cases[] = {
        {"refresh off", RefreshMode::china, "daily_china", true, "请检查磁盘空间"},
        {"update failed", RefreshMode::none, "daily_global", true, "请检查磁盘空间"},
        {"no home", RefreshMode::none, "daily_china", false, "请在已登录的用户会话中启动本程序"},
    };
    fs::create_directories(home_.data_dir() / "config.json");  // a folder where the file goes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend_.notices.clear();
        notices_.clear(NoticeReason::choice_not_saved);
        start(c.start_mode,
              c.home ? DataDirectory::in_home() : DataDirectory(make_error("environment variable not found")));
        handle(c.click);
        ASSERT_EQ(backend_.notice_ids(), std::vector<std::string>{"choice_not_saved"});
        const std::string& body = backend_.notices[0].body;
        EXPECT_TRUE(body.starts_with(c.advice)) << body;
        EXPECT_NE(body.find("只在本次运行期间有效"), std::string::npos) << body;
        EXPECT_EQ(body.find("已生效"), std::string::npos) << "no picture was set: " << body;
    }
}

TEST_F(MenuCommandsTest, ChoosingTheSelectedFeedStopsTheWorkerAndSwitchesOff) {
    start_refreshing(RefreshMode::china);

    // No error line also shows no update ran: this build's service address cannot be reached.
    EXPECT_EQ(handle("daily_china"), "INFO - Saved config: refresh_mode = none\n");

    EXPECT_EQ(state().refresh_mode, RefreshMode::none);
    EXPECT_FALSE(state().refreshing);
    EXPECT_EQ(testing::read_file(home_.data_dir() / "config.json"), config_file_text(RefreshMode::none));
    ASSERT_EQ(backend_.menu_updates.size(), 1u);
    EXPECT_EQ(last_menu()[0].label, "每日壁纸刷新(中国)");
    EXPECT_EQ(last_menu()[1].label, "每日壁纸刷新(国际)");
}

TEST_F(MenuCommandsTest, FailedRebuildStopsBeforeTheUpdateButKeepsTheNewMode) {
    start_refreshing(RefreshMode::global);
    backend_.fail_set_menu = "menu rejected";

    // Not an update error: the update never ran.
    EXPECT_EQ(
        handle("daily_china"),
        "INFO - Saved config: refresh_mode = china\nERROR - Failed to handle China refresh mode: menu rejected\n");
    EXPECT_EQ(state().refresh_mode, RefreshMode::china);
    EXPECT_FALSE(state().refreshing);
    EXPECT_EQ(testing::read_file(home_.data_dir() / "config.json"), config_file_text(RefreshMode::china));
}

TEST_F(MenuCommandsTest, FailedUpdateIsLoggedAndLeavesTheFeedSelectedWithItsWorker) {
    start_refreshing(RefreshMode::china);

    const auto log = handle("daily_global");
    EXPECT_NE(log.find("ERROR - Failed to handle Global refresh mode: "), std::string::npos) << log;
    EXPECT_EQ(state().refresh_mode, RefreshMode::global);
    ASSERT_EQ(backend_.menu_updates.size(), 1u);
    EXPECT_EQ(last_menu()[1].label, "每日壁纸刷新(国际)" + kMark);

    // The refresh goes on: the chosen feed's cycle and the offline retries try again.
    EXPECT_TRUE(state().refreshing);
}

// The outcome of each click follows from the clicks before it, whatever ran meanwhile:
// the selected feed again is off, the other feed is that feed.
TEST_F(MenuCommandsTest, EachFeedClickLeadsFromTheOneBefore) {
    const struct {
        const char* id;
        RefreshMode mode;
    } clicks[] = {
        {"daily_china", RefreshMode::china},   {"daily_china", RefreshMode::none},
        {"daily_global", RefreshMode::global}, {"daily_china", RefreshMode::china},
        {"daily_global", RefreshMode::global}, {"daily_global", RefreshMode::none},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.id);
        const std::string log = handle(click.id);
        EXPECT_NE(log.find("Saved config: refresh_mode = " + std::string(to_text(click.mode))), std::string::npos)
            << log;
        EXPECT_EQ(state().refresh_mode, click.mode);
        EXPECT_EQ(state().refreshing, click.mode != RefreshMode::none);
        EXPECT_EQ(testing::read_file(home_.data_dir() / "config.json"), config_file_text(click.mode));
    }
}

TEST_F(MenuCommandsTest, QuitAsksTheShellToExitWithZero) {
    for (const bool ordered : {false, true}) {
        backend_.ordered_quit = ordered;  // a console's quit waits for the lanes, here at once
        try {
            handle("quit");
            FAIL() << "quit did not ask the shell to exit";
        } catch (const testing::ExitRequested& exit) {
            EXPECT_EQ(exit.code, 0);
        }
    }
}

}  // namespace
}  // namespace ombrel
