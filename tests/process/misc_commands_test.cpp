#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

using UnknownIdTest = ClientFixture;

TEST_F(UnknownIdTest, EachUnknownIdGivesOneWarningAndNothingElse) {
    start_service();
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    // The menu (standard output) may be read before the start's log lines (standard error).
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Using device UUID: ")) << client.stderr_text();
    const auto lines_at_start = client.stderr_lines().size();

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

    const auto lines = client.stderr_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(lines_at_start), lines.end()),
              expected);
    EXPECT_EQ(client.menus().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "config.json"));
    EXPECT_TRUE(service().requests().empty());
    EXPECT_TRUE(osascript_calls().empty());
}

}  // namespace
}  // namespace ombrel::testing
