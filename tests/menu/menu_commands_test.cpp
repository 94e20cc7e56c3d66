#include "menu/menu_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "menu/command_services.h"
#include "menu/menu_id_text.h"
#include "menu/tray_menu.h"
#include "state/settings_file.h"
#include "tests/menu/fake_backend.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

const std::string kMark = " \xE2\x9C\x93";

// An application on a fake backend with the shared state, launch at login and one tray icon.
class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensure_logger_installed();
        fs::create_directories(home_.path() / "Library");
        fake_ = testing::make_fake_app([this](shell::Builder& b) {
            b.manage(shared_);
            b.manage(testing::launch_agent_facility("Ombrel Wallpaper", "/bin/sh"));
            b.manage(services_);
        });
        auto tray = create_tray_icon(*fake_.app, RefreshMode::none);
        ASSERT_TRUE(tray.ok());
        tray_.emplace(tray.value());
    }

    std::string handle(const std::string& id) {
        testing::CapturedStderr captured;
        handle_menu_event(*fake_.app, *tray_, id);
        return captured.text();
    }

    const shell::MenuModel& last_menu() const { return fake_.backend->menu_updates.back().second; }

    fs::path agent_file() const { return home_.path() / "Library/LaunchAgents/Ombrel Wallpaper.plist"; }

    // A worker whose loop never updates during the test.
    static RefreshWorker idle_worker(RefreshMode feed) {
        return spawn_refresh_worker(feed, std::chrono::hours(1), [](RefreshMode) { return Status{}; });
    }

    testing::TempHome home_;
    std::shared_ptr<SharedAppState> shared_ = std::make_shared<SharedAppState>();
    // A service address that cannot be reached, so every update fails at once.
    std::shared_ptr<CommandServices> services_ = [] {
        auto services = std::make_shared<CommandServices>();
        services->pipeline.service_base_url = "https://service.invalid";
        return services;
    }();
    testing::FakeApp fake_;
    std::optional<shell::TrayIcon> tray_;
};

TEST_F(MenuCommandsTest, UnknownIdsWarnWithTheirRendering) {
    EXPECT_EQ(handle("separator1"), "WARN - Unhandled menu item: MenuId(\"separator1\")\n");
    EXPECT_EQ(handle("Quit"), "WARN - Unhandled menu item: MenuId(\"Quit\")\n");  // case-sensitive
    EXPECT_TRUE(fake_.backend->menu_updates.empty());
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
    shared_->state.refresh_mode = RefreshMode::global;

    EXPECT_EQ(handle("autostart"), "INFO - Autostart enabled\n");
    EXPECT_TRUE(fs::exists(agent_file()));
    ASSERT_EQ(fake_.backend->menu_updates.size(), 1u);
    EXPECT_EQ(last_menu()[3].label, "开机自启动" + kMark);
    EXPECT_EQ(last_menu()[1].label, "每日壁纸刷新(国际)" + kMark);  // the mode under the lock

    EXPECT_EQ(handle("autostart"), "INFO - Autostart disabled\n");
    EXPECT_FALSE(fs::exists(agent_file()));
    ASSERT_EQ(fake_.backend->menu_updates.size(), 2u);
    EXPECT_EQ(last_menu()[3].label, "开机自启动");
}

TEST_F(MenuCommandsTest, FailedEnableIsLoggedAndTheMenuIsNotRebuilt) {
    fs::remove(home_.path() / "Library");
    EXPECT_EQ(handle("autostart"), "ERROR - Failed to toggle autostart: No such file or directory\n");
    EXPECT_TRUE(fake_.backend->menu_updates.empty());
}

TEST_F(MenuCommandsTest, ChoosingTheSelectedFeedStopsTheWorkerAndSwitchesOff) {
    shared_->state.refresh_mode = RefreshMode::china;
    shared_->state.worker = idle_worker(RefreshMode::china);
    const auto old_flag = shared_->state.worker->running;

    // Success here also shows no update ran: this build's service address cannot be reached.
    const auto done = apply_refresh_mode(*fake_.app, *tray_, *shared_, RefreshMode::china);
    ASSERT_TRUE(done.ok()) << done.error();

    EXPECT_EQ(shared_->state.refresh_mode, RefreshMode::none);
    EXPECT_FALSE(shared_->state.worker.has_value());
    EXPECT_FALSE(old_flag->load());
    EXPECT_EQ(testing::read_file(home_.data_dir() / "config.json"), config_file_text(RefreshMode::none));
    ASSERT_EQ(fake_.backend->menu_updates.size(), 1u);
    EXPECT_EQ(last_menu()[0].label, "每日壁纸刷新(中国)");
    EXPECT_EQ(last_menu()[1].label, "每日壁纸刷新(国际)");
}

TEST_F(MenuCommandsTest, FailedRebuildStopsBeforeTheUpdateButKeepsTheNewMode) {
    shared_->state.worker = idle_worker(RefreshMode::global);
    const auto old_flag = shared_->state.worker->running;
    fake_.backend->fail_set_menu = "menu rejected";

    const auto done = apply_refresh_mode(*fake_.app, *tray_, *shared_, RefreshMode::china);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "menu rejected");  // not an update error: step 8 never ran
    EXPECT_EQ(shared_->state.refresh_mode, RefreshMode::china);
    EXPECT_FALSE(shared_->state.worker.has_value());
    EXPECT_FALSE(old_flag->load());
    EXPECT_EQ(testing::read_file(home_.data_dir() / "config.json"), config_file_text(RefreshMode::china));
}

TEST_F(MenuCommandsTest, FailedUpdateIsLoggedAndLeavesTheFeedSelectedWithItsWorker) {
    shared_->state.refresh_mode = RefreshMode::china;
    shared_->state.worker = idle_worker(RefreshMode::china);
    const auto old_flag = shared_->state.worker->running;

    const auto log = handle("daily_global");
    EXPECT_NE(log.find("ERROR - Failed to handle Global refresh mode: "), std::string::npos) << log;
    EXPECT_EQ(shared_->state.refresh_mode, RefreshMode::global);
    ASSERT_EQ(fake_.backend->menu_updates.size(), 1u);
    EXPECT_EQ(last_menu()[1].label, "每日壁纸刷新(国际)" + kMark);

    // The refresh goes on: a new worker for the chosen feed retries at its next cycle.
    ASSERT_TRUE(shared_->state.worker.has_value());
    EXPECT_TRUE(shared_->state.worker->running->load());
    EXPECT_TRUE(shared_->state.worker->handle.joinable());
    EXPECT_NE(shared_->state.worker->running, old_flag);
    EXPECT_FALSE(old_flag->load());
    shared_->state.worker->stop();
}

TEST_F(MenuCommandsTest, QuitAsksTheShellToExitWithZero) {
    try {
        handle_menu_event(*fake_.app, *tray_, "quit");
        FAIL() << "quit did not ask the shell to exit";
    } catch (const testing::ExitRequested& exit) {
        EXPECT_EQ(exit.code, 0);
    }
}

}  // namespace
}  // namespace ombrel
