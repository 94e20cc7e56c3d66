#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

// The client's lines but the system watch's own, which may come at any time after the start.
std::vector<std::string> lines_but_the_watch(const ClientProcess& client) {
    std::vector<std::string> lines;
    for (const std::string& line : client.stderr_lines())
        if (!starts_with(line, "INFO - Not watching for ")) lines.push_back(line);
    return lines;
}

using UnknownIdTest = ClientFixture;

TEST_F(UnknownIdTest, EachUnknownIdGivesOneWarningAndNothingElse) {
    start_service();
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    // The menu (standard output) may be read before the start's log lines (standard error).
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Using device UUID: ")) << client.stderr_text();
    const auto lines_at_start = lines_but_the_watch(client).size();

    struct Case {
        const char* id;
        const char* rendered;
    };
    const std::vector<Case> cases = {
        {"separator1", "MenuId(\"separator1\")"},
        {"nope", "MenuId(\"nope\")"},
        {"Daily_china", "MenuId(\"Daily_china\")"},  // ids compare case-sensitively
        {" quit", "MenuId(\" quit\")"},
        {"a\"b\\c", "MenuId(\"a\\\"b\\\\c\")"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(client.send_line(c.id));
        expected.push_back(std::string("WARN - Unhandled menu item: ") + c.rendered);
    }
    quit_with_status_zero(client);

    const auto lines = lines_but_the_watch(client);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(lines_at_start), lines.end()),
              expected);
    EXPECT_EQ(client.menus().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "config.json"));
    EXPECT_TRUE(service().requests().empty());
    EXPECT_TRUE(osascript_calls().empty());
}

}  // namespace
}  // namespace ombrel::testing
