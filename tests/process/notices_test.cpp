#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

using NoticesTest = ClientFixture;

// What osascript says when the user refused the app the Apple events.
const std::string kRefusedOsascript =
    "echo '58:114: execution error: Not authorized to send Apple events to System Events. (-1743)' >&2\nexit 1";
const std::string kAutomationPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

// Each feed command with the settings file unwritable and the Apple events
// refused, or both fine: each reason is printed once, and again only after it
// cleared and came back; the log lines stay as they were.
TEST_F(NoticesTest, TheConsolePrintsEachReasonOnceUntilItClearsAndComesBack) {
    start_service();
    const std::filesystem::path config = data_dir() / "config.json";
    const auto break_both = [&] {
        fake_osascript(kRefusedOsascript);
        std::filesystem::remove(config);
        std::filesystem::create_directories(config);  // a folder where the file goes
    };
    break_both();
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1));

    // One at a time: a feed chosen while the last one still runs would cancel it.
    ASSERT_TRUE(client.send_line("daily_china"));
    wait_until_handled(client);
    ASSERT_TRUE(client.send_line("daily_global"));
    wait_until_handled(client);
    const auto first = client.notice_lines();
    ASSERT_EQ(first.size(), 2u) << client.stderr_text();
    // The unsaved choice is told once its update is over, so it claims only what holds: the
    // picture was refused, so the choice holds for this run only.
    EXPECT_TRUE(starts_with(first[0], "notice\tpermission_refused\t无法设置桌面图片\t")) << first[0];
    EXPECT_EQ(first[0].substr(first[0].rfind('\t') + 1), kAutomationPane);
    EXPECT_TRUE(starts_with(first[1], "notice\tchoice_not_saved\t无法保存壁纸选择\t")) << first[1];
    EXPECT_NE(first[1].find("只在本次运行期间有效"), std::string::npos) << first[1];
    EXPECT_EQ(lines_starting_with(client, {"WARN - macOS refused the Apple events"}).size(), 2u);
    EXPECT_EQ(lines_starting_with(client, {"ERROR - Failed to save config: "}).size(), 2u);

    // Both cleared: the picture is set and the choice saved.
    fake_osascript("exit 0");
    std::filesystem::remove(config);
    ASSERT_TRUE(client.send_line("daily_china"));
    wait_until_handled(client);
    EXPECT_EQ(client.notice_lines().size(), 2u);

    break_both();
    ASSERT_TRUE(client.send_line("daily_global"));
    wait_until_handled(client);
    const auto all = client.notice_lines();
    ASSERT_EQ(all.size(), 4u) << client.stderr_text();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.end()), first);

    quit_with_status_zero(client);
}

}  // namespace
}  // namespace ombrel::testing
