#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

const std::vector<std::string> kNoMarks;

class AutostartTest : public ClientFixture {
protected:
    std::filesystem::path agent_file() const { return home() / "Library" / "LaunchAgents" / "Ombrel Wallpaper.plist"; }
};

TEST_F(AutostartTest, TurningItOnWritesTheAgentThatLaterStartsSeeAndTurningItOffRemovesIt) {
    std::filesystem::create_directories(home() / "Library");
    {
        ClientProcess client(options());
        const auto first = client.wait_for_menu(1);
        ASSERT_TRUE(first) << client.stderr_text();
        EXPECT_EQ(marked_ids(*first), kNoMarks);

        ASSERT_TRUE(client.send_line("autostart"));
        const auto enabled = client.wait_for_menu(2);
        ASSERT_TRUE(enabled) << client.stderr_text();
        EXPECT_EQ(marked_ids(*enabled), std::vector<std::string>{"autostart"});
        EXPECT_TRUE(client.wait_for_stderr_line([](const std::string& l) { return l == "INFO - Autostart enabled"; }));

        ASSERT_TRUE(std::filesystem::is_regular_file(agent_file()));
        const std::string plist = read_file(agent_file());
        const std::string program = std::filesystem::canonical(OMBREL_CLIENT_EXE).string();
        std::smatch match;
        ASSERT_TRUE(std::regex_search(plist, match,
                                      std::regex("<key>ProgramArguments</key>\\s*<array>\\s*<string>([^<]*)</string>"
                                                 "\\s*</array>")))
            << plist;
        EXPECT_EQ(match[1].str(), program);
        EXPECT_TRUE(std::regex_search(plist, std::regex("<key>Label</key>\\s*<string>Ombrel Wallpaper</string>")))
            << plist;
        EXPECT_TRUE(std::regex_search(plist, std::regex("<key>RunAtLoad</key>\\s*<true/>"))) << plist;
        EXPECT_TRUE(std::regex_search(plist, std::regex("<key>AssociatedBundleIdentifiers</key>\\s*<array>\\s*"
                                                        "<string>com\\.tarnwick\\.ombrel\\.app</string>\\s*</array>")))
            << plist;
        const std::regex key("<key>");
        EXPECT_EQ(std::distance(std::sregex_iterator(plist.begin(), plist.end(), key), std::sregex_iterator()), 4)
            << plist;

        // A feed command rebuilds the menu with the autostart mark kept, even when its update fails (no service).
        ASSERT_TRUE(client.send_line(kGlobal.id));
        const auto with_mode = client.wait_for_menu(3);
        ASSERT_TRUE(with_mode) << client.stderr_text();
        EXPECT_EQ(marked_ids(*with_mode), (std::vector<std::string>{kGlobal.id, "autostart"}));
        quit_with_status_zero(client);
    }

    // The file is the only record: a new start shows the item marked, and turning it off removes the file.
    ClientProcess client(options());
    const auto first = client.wait_for_menu(1);
    ASSERT_TRUE(first) << client.stderr_text();
    EXPECT_EQ(marked_ids(*first), (std::vector<std::string>{kGlobal.id, "autostart"}));

    ASSERT_TRUE(client.send_line("autostart"));
    const auto disabled = client.wait_for_menu(2);
    ASSERT_TRUE(disabled) << client.stderr_text();
    EXPECT_EQ(marked_ids(*disabled), std::vector<std::string>{kGlobal.id});
    EXPECT_TRUE(client.wait_for_stderr_line([](const std::string& l) { return l == "INFO - Autostart disabled"; }));
    EXPECT_FALSE(std::filesystem::exists(agent_file()));
    EXPECT_TRUE(std::filesystem::is_directory(agent_file().parent_path()));
    quit_with_status_zero(client);
}

// The app was moved after launch at login was switched on: at start the agent is pointed at this copy,
// and the mark shows.
TEST_F(AutostartTest, AnAgentNamingAnotherCopyIsPointedAtThisOneAtStart) {
    std::filesystem::create_directories(agent_file().parent_path());
    const std::string old_path = "/Users/me/Downloads/Ombrel Wallpaper.app/Contents/MacOS/ombrel-wallpaper-client";
    write_file(agent_file(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>Label</key>\n\t<string>Ombrel Wallpaper</string>\n"
               "\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>" +
                   old_path + "</string>\n\t</array>\n\t<key>RunAtLoad</key>\n\t<true/>\n</dict>\n</plist>\n");

    ClientProcess client(options());
    const auto first = client.wait_for_menu(1);
    ASSERT_TRUE(first) << client.stderr_text();
    EXPECT_EQ(marked_ids(*first), std::vector<std::string>{"autostart"});
    const std::string program = std::filesystem::canonical(OMBREL_CLIENT_EXE).string();
    EXPECT_TRUE(client.wait_for_stderr_line([&](const std::string& l) {
        return l == "INFO - Launch agent pointed at " + program + " (it started " + old_path + ")";
    })) << client.stderr_text();
    const std::string plist = read_file(agent_file());
    EXPECT_NE(plist.find("<string>" + program + "</string>"), std::string::npos) << plist;
    EXPECT_EQ(plist.find(old_path), std::string::npos) << plist;
    quit_with_status_zero(client);
}

TEST_F(AutostartTest, FailureToEnableIsLoggedAndLeavesTheMenuAlone) {
    struct Case {
        const char* name;
        bool library_is_file;  // false: there is no Library folder at all
        const char* error;
    };
    for (const Case c : {Case{"Library is a file", true, "Not a directory"},
                         Case{"no Library folder", false, "No such file or directory"}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home() / "Library");
        if (c.library_is_file) write_file(home() / "Library", "not a folder");

        ClientProcess client(options());
        ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
        ASSERT_TRUE(client.send_line("autostart"));
        wait_until_handled(client);

        EXPECT_EQ(lines_starting_with(client, {"ERROR", "INFO - Autostart"}),
                  std::vector<std::string>{std::string("ERROR - Failed to toggle autostart: ") + c.error});
        EXPECT_EQ(client.menus().size(), 1u) << "the menu must not be rebuilt";
        // Only the LaunchAgents folder may be made, never its parents.
        EXPECT_EQ(std::filesystem::is_regular_file(home() / "Library"), c.library_is_file);
        EXPECT_EQ(std::filesystem::exists(home() / "Library"), c.library_is_file);
        quit_with_status_zero(client);
    }
}

}  // namespace
}  // namespace ombrel::testing
