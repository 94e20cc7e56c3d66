#include "app/setup.h"

#include <gtest/gtest.h>

#include <csignal>

#include "desktop/login_item_launchd.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

using SetupDeathTest = ::testing::Test;

TEST_F(SetupDeathTest, ATrayIconThatCannotBeMadeEndsTheProgramWithTheReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::TempHome home;
    static const desktop::LoginItemMethod launch_agent[] = {desktop::launchd_login_item()};
    testing::FakeBackend backend;
    backend.fail_create_tray = "no status bar";
    UserNotices notices(backend, "");
    TrayApp app(backend, {}, {}, desktop::LaunchAtLogin(launch_agent, {"Ombrel Wallpaper", "/bin/sh", {}, {}}),
                notices);
    EXPECT_EXIT(run_setup(app, shell::Icon{}, RefreshMode::global), ::testing::KilledBySignal(SIGABRT),
                "^Failed to setup app: no status bar\n$");
}

}  // namespace
}  // namespace ombrel
