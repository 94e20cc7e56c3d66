#include "tray_app/tray_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <utility>

#include "desktop/login_item_launchd.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_env.h"
#include "tray_app/menu_items.h"

namespace ombrel {
namespace {

using testing::labels_of;

const std::string kChina = "每日壁纸刷新(中国)";
const std::string kGlobal = "每日壁纸刷新(国际)";
const std::string kAutostart = "开机自启动";
const std::string kMark = " \xE2\x9C\x93";  // blank + U+2713

TEST(TrayMenu, LabelsForEveryModeAndAutostartFlag) {
    struct Case {
        RefreshMode mode;
        bool autostart;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {RefreshMode::none, false, {kChina, kGlobal, "--------------", kAutostart, "打开Ombrel壁纸网站", "退出"}},
        {RefreshMode::none,
         true,
         {kChina, kGlobal, "--------------", kAutostart + kMark, "打开Ombrel壁纸网站", "退出"}},
        {RefreshMode::china,
         false,
         {kChina + kMark, kGlobal, "--------------", kAutostart, "打开Ombrel壁纸网站", "退出"}},
        {RefreshMode::china,
         true,
         {kChina + kMark, kGlobal, "--------------", kAutostart + kMark, "打开Ombrel壁纸网站", "退出"}},
        {RefreshMode::global,
         false,
         {kChina, kGlobal + kMark, "--------------", kAutostart, "打开Ombrel壁纸网站", "退出"}},
        {RefreshMode::global,
         true,
         {kChina, kGlobal + kMark, "--------------", kAutostart + kMark, "打开Ombrel壁纸网站", "退出"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(to_text(c.mode)) + (c.autostart ? " autostart" : ""));
        const auto menu = build_tray_menu(c.mode, c.autostart);
        ASSERT_EQ(menu.size(), 6u);
        EXPECT_EQ(labels_of(menu), c.labels);
        const std::array<const char*, 6> ids = {"daily_china", "daily_global", "separator1",
                                                "autostart",   "open_website", "quit"};
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(menu[i].id, ids[i]);
            EXPECT_EQ(menu[i].enabled, i != 2) << menu[i].id;
        }
    }
}

// How each item is dispatched: the two feed items choose a refresh mode on the loop's thread
// before their lane runs them, quit alone runs on the loop's thread, and the disabled row has
// no command.
TEST(TrayMenu, ItemsCarryTheirRefreshModeLaneAndCommand) {
    struct Case {
        const char* id;
        RefreshMode mode;
        Lane lane;
        bool has_command;
    };
    const Case cases[] = {
        {"daily_china", RefreshMode::china, Lane::refresh_mode, true},
        {"daily_global", RefreshMode::global, Lane::refresh_mode, true},
        {"separator1", RefreshMode::none, Lane::settings, false},
        {"autostart", RefreshMode::none, Lane::settings, true},
        {"open_website", RefreshMode::none, Lane::website, true},
        {"quit", RefreshMode::none, Lane::loop_thread, true},
    };
    ASSERT_EQ(menu_items().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const MenuItemRow& item = menu_items()[i];
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(item.id, cases[i].id);
        EXPECT_EQ(item.mode, cases[i].mode);
        EXPECT_EQ(item.on_choice != nullptr, cases[i].mode != RefreshMode::none);
        EXPECT_EQ(item.lane, cases[i].lane);
        EXPECT_EQ(item.command != nullptr, cases[i].has_command);
        EXPECT_EQ(find_menu_item(cases[i].id), &item);
    }
    EXPECT_EQ(find_menu_item("Quit"), nullptr);  // exact bytes
    EXPECT_EQ(find_menu_item("quit "), nullptr);
}

const std::array<std::uint8_t, 16> kPixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const shell::Icon kIcon{2, 2, kPixels};

// The application on a fake backend, with launch at login through the launch agent.
struct TrayFixture {
    static inline const desktop::LoginItemMethod kLaunchAgent[] = {desktop::launchd_login_item()};
    testing::FakeBackend backend;
    UserNotices notices{backend, ""};
    TrayApp app{
        backend, {}, {}, desktop::LaunchAtLogin(kLaunchAgent, {"Ombrel Wallpaper", "/bin/sh", {}, {}}), notices};
};

TEST(CreateTrayIcon, UsesTheGivenIconAndQueriesLaunchAtLogin) {
    testing::TempHome home;
    std::filesystem::create_directories(home.path() / "Library/LaunchAgents");
    testing::write_file(home.path() / "Library/LaunchAgents/Ombrel Wallpaper.plist",
                        desktop::launch_agent_plist("Ombrel Wallpaper", {"/bin/sh"}).value());

    TrayFixture fake;
    auto tray = create_tray_icon(fake.app, kIcon, RefreshMode::global);
    ASSERT_TRUE(tray.ok()) << tray.error();
    ASSERT_EQ(fake.backend.trays.size(), 1u);
    const auto& created = fake.backend.trays[0];
    EXPECT_EQ(created.image.width, 2);
    EXPECT_EQ(created.image.rgba.data(), kIcon.rgba.data());
    EXPECT_EQ(created.menu[1].label, kGlobal + kMark);
    EXPECT_EQ(created.menu[3].label, kAutostart + kMark);
    EXPECT_EQ(created.menu[0].label, kChina);
}

TEST(CreateTrayIcon, WithoutAgentFileAutostartIsUnmarked) {
    testing::TempHome home;
    TrayFixture fake;
    ASSERT_TRUE(create_tray_icon(fake.app, kIcon, RefreshMode::none).ok());
    EXPECT_EQ(fake.backend.trays.at(0).menu[3].label, kAutostart);
}

TEST(CreateTrayIcon, ReturnsTheShellError) {
    TrayFixture fake;
    fake.backend.fail_create_tray = "no status bar";
    auto tray = create_tray_icon(fake.app, kIcon, RefreshMode::none);
    ASSERT_FALSE(tray.ok());
    EXPECT_EQ(tray.error(), "no status bar");
}

TEST(RebuildTrayMenu, ReplacesTheWholeMenuOfTheSameIconWithTheMarksOfNow) {
    testing::FakeBackend backend;
    UserNotices notices{backend, ""};
    TrayApp app{backend, {},
                {},      desktop::LaunchAtLogin(TrayFixture::kLaunchAgent, {"Ombrel Wallpaper", "/bin/sh", {}, {}}),
                notices, RefreshMode::china};
    ASSERT_TRUE(create_tray_icon(app, kIcon, RefreshMode::china).ok());

    app.autostart_shown = true;
    ASSERT_TRUE(rebuild_tray_menu(app).ok());
    ASSERT_EQ(backend.menu_updates.size(), 1u);
    EXPECT_EQ(backend.menu_updates[0].size(), 6u);
    EXPECT_EQ(backend.menu_updates[0][0].label, kChina + kMark);
    EXPECT_EQ(backend.menu_updates[0][3].label, kAutostart + kMark);
    EXPECT_EQ(backend.trays.size(), 1u);  // no second icon

    backend.fail_set_menu = "menu rejected";
    const auto failed = rebuild_tray_menu(app);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "menu rejected");
}

// Another lane changes a mark while the backend takes the menu (no lock is held across it):
// the rebuild goes again, so the last menu shown has the mark of now.
TEST(RebuildTrayMenu, AMarkChangedWhileTheBackendTookTheMenuIsShownByAnotherRound) {
    struct ChangingBackend : testing::FakeBackend {
        std::function<void()> during_first_set;
        Status set_menu(const shell::MenuModel& menu) override {
            auto set = FakeBackend::set_menu(menu);
            if (auto change = std::exchange(during_first_set, nullptr)) change();
            return set;
        }
    };
    ChangingBackend backend;
    UserNotices notices{backend, ""};
    TrayApp app{backend,
                {},
                {},
                desktop::LaunchAtLogin(TrayFixture::kLaunchAgent, {"Ombrel Wallpaper", "/bin/sh", {}, {}}),
                notices};
    backend.during_first_set = [&app] { app.autostart_shown = true; };
    ASSERT_TRUE(rebuild_tray_menu(app).ok());
    ASSERT_EQ(backend.menu_updates.size(), 2u);
    EXPECT_EQ(backend.menu_updates[0][3].label, kAutostart);
    EXPECT_EQ(backend.menu_updates[1][3].label, kAutostart + kMark);
}

}  // namespace
}  // namespace ombrel
