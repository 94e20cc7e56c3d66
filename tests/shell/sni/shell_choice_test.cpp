#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/sni/tray_fixture.h"
#include "tests/support/silent_socket.h"

namespace ombrel::testing {
namespace {

constexpr const char* kUnset = "<unset>";

struct ShellCase {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // over the fixture's; kUnset removes a variable
    bool console = true;                     // else: the tray, registered with the watcher
    std::string warning;                     // pattern of the one WARN line, or empty for none
};

const std::vector<ShellCase> kShellCases = {
    {"ConsoleOptionWithADisplay", {"--console"}, {}, true, ""},
    {"NoDisplayAtAll",
     {},
     {{"DISPLAY", kUnset}},
     true,
     R"(WARN - No graphical session \(neither WAYLAND_DISPLAY nor DISPLAY is set\); using the console shell)"},
    {"EmptyDisplay",
     {},
     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
     true,
     R"(WARN - No graphical session \(neither WAYLAND_DISPLAY nor DISPLAY is set\); using the console shell)"},
    {"NoSessionBus",
     {},
     {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrel-bus"}},
     true,
     R"(WARN - No session bus \(.+\); using the console shell)"},
    {"WaylandOnly", {}, {{"DISPLAY", kUnset}, {"WAYLAND_DISPLAY", "wayland-4219"}}, false, ""},
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const ShellCase& shell_case, std::ostream* out) { *out << shell_case.name; }

class ShellChoiceTest : public TrayFixture, public ::testing::WithParamInterface<ShellCase> {};
using ShellChoiceTestStalledBus = TrayFixture;

TEST_P(ShellChoiceTest, PicksTheShellAndSaysWhyOnce) {
    const ShellCase& shell_case = GetParam();
    ClientOptions opts = options(shell_case.args);
    for (const auto& [name, value] : shell_case.env) {
        if (value == kUnset)
            opts.extra_env.erase(name);
        else
            opts.extra_env[name] = value;
    }
    FakeWatcher watcher(bus_);
    ClientProcess client(opts);

    if (shell_case.console) {
        const auto menu = client.wait_for_menu(1);
        ASSERT_TRUE(menu) << client.stderr_text();
        ASSERT_EQ(menu->size(), 6u);
        EXPECT_EQ((*menu)[2], (PrintedItem{"separator1", "--------------", false}));
        ASSERT_TRUE(client.send_line("quit"));
        const auto exit = client.wait_for_exit();
        ASSERT_TRUE(exit);
        EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
        EXPECT_TRUE(watcher.registrations().empty());
    } else {
        ASSERT_TRUE(watcher.wait_for_registrations(1)) << client.stderr_text();
        EXPECT_TRUE(client.menus().empty());
    }

    const auto warnings = lines_with_prefix(client, "WARN");
    if (shell_case.warning.empty()) {
        EXPECT_TRUE(warnings.empty()) << client.stderr_text();
    } else {
        ASSERT_EQ(warnings.size(), 1u) << client.stderr_text();
        EXPECT_TRUE(std::regex_match(warnings[0], std::regex(shell_case.warning))) << warnings[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellChoiceTest, ::testing::ValuesIn(kShellCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ShellChoiceTestStalledBus, ABusThatNeverAnswersIsGivenUpAfterFiveSecondsForTheConsole) {
    SilentSocket stalled(home_.path() / "stalled-bus");
    ClientOptions opts = options();
    opts.extra_env["DBUS_SESSION_BUS_ADDRESS"] = stalled.address();
    const auto started = std::chrono::steady_clock::now();
    ClientProcess client(opts);
    const auto menu = client.wait_for_menu(1);
    ASSERT_TRUE(menu) << client.stderr_text();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::seconds(5));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(lines_with_prefix(client, "WARN"),
              std::vector<std::string>{"WARN - No session bus (Connection timed out); using the console shell"});
    ASSERT_TRUE(client.send_line("quit"));
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
}

using OneInstanceWithoutSessionBusTest = TrayFixture;

// With no session bus there is no name to own: the lock file in the data folder keeps it to one copy.
TEST_F(OneInstanceWithoutSessionBusTest, ASecondStartSaysSoAndEndsWithZeroUntilTheFirstHasEnded) {
    ClientOptions opts = options();
    opts.extra_env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/ombrel-bus";
    ClientProcess first(opts);
    ASSERT_TRUE(first.wait_for_menu(1)) << first.stderr_text();

    ClientProcess second(opts);
    const auto exit = second.wait_for_exit();
    ASSERT_TRUE(exit) << "the second copy keeps running";
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    EXPECT_EQ(second.stderr_lines(), std::vector<std::string>{kAlreadyRunning});
    EXPECT_TRUE(second.menus().empty());

    ASSERT_TRUE(first.send_line("quit"));
    ASSERT_TRUE(first.wait_for_exit());
    ClientProcess third(opts);
    ASSERT_TRUE(third.wait_for_menu(1)) << third.stderr_text();
    EXPECT_EQ(third.stderr_text().find("already running"), std::string::npos) << third.stderr_text();
    ASSERT_TRUE(third.send_line("quit"));
    ASSERT_TRUE(third.wait_for_exit());
}

using CommandLineTest = TrayFixture;

TEST_F(CommandLineTest, UnknownOptionPrintsUsageAndEndsWithStatusTwoBeforeTouchingAnything) {
    ClientProcess client(options({"--console", "--tray"}));
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 2) << describe(*exit);
    EXPECT_EQ(client.stderr_lines(), (std::vector<std::string>{"ombrel-wallpaper-client: unknown option '--tray'",
                                                               "Usage: ombrel-wallpaper-client [--console]"}));
    EXPECT_FALSE(std::filesystem::exists(data_dir()));
}

}  // namespace
}  // namespace ombrel::testing
