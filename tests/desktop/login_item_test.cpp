#include "desktop/login_item_launchd.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "Ombrel Wallpaper";

fs::path agents(const testing::TempHome& home) { return home.path() / "Library/LaunchAgents"; }
fs::path agent_file(const testing::TempHome& home) { return agents(home) / "Ombrel Wallpaper.plist"; }

// Launch at login through the launch agent alone, as the macOS edition has it.
LaunchAtLogin launch_agent_for(const std::string& name, const std::string& program) {
    static const LoginItemMethod methods[] = {launchd_login_item()};
    return LaunchAtLogin(methods, LoginEntry{name, program, {}, {}});
}

// Reads a property list back with Python's plistlib and returns it as JSON.
nlohmann::json parse_plist(const std::string& text) {
    testing::TempDir dir;
    const auto file = dir.path() / "agent.plist";
    testing::write_file(file, text);
    const std::string command = std::string(OMBREL_PYTHON) +
                                " -c 'import json,plistlib,sys; "
                                "print(json.dumps(plistlib.load(open(sys.argv[1],\"rb\"))))' '" +
                                file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed");
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (::pclose(pipe) != 0) throw std::runtime_error("plistlib rejected the file: " + out);
    return nlohmann::json::parse(out);
}

TEST(LaunchAgentPlist, ParsesBackWithExactlyThreeKeysAndEscapedText) {
    const std::string path = "/Apps/A&B <x> \"q\" 'a'\tcr\r/壁纸/bin";
    auto text = launch_agent_plist(kName, {path});
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_NE(text.value().find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""), std::string::npos);
    EXPECT_NE(text.value().find("<plist version=\"1.0\">"), std::string::npos);

    const auto parsed = parse_plist(text.value());
    const nlohmann::json expected = {
        {"Label", kName}, {"ProgramArguments", nlohmann::json::array({path})}, {"RunAtLoad", true}};
    EXPECT_EQ(parsed, expected);
}

TEST(LaunchAgentPlist, RefusesTextXmlCannotCarry) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"control char",
         "/a\x01"
         "b",
         "cannot store U+0001 in a property list"},
        {"escape char", "/a\x1b", "cannot store U+001B in a property list"},
        {"NUL", std::string("/a\0b", 4), "cannot store U+0000 in a property list"},
        {"U+FFFE", "/a\xEF\xBF\xBE", "cannot store U+FFFE in a property list"},
        {"stray byte", "/a\xFF", "cannot store text that is not valid UTF-8 in a property list"},
        {"truncated", "/a\xC3", "cannot store text that is not valid UTF-8 in a property list"},
        {"overlong", "/a\xC0\xAF", "cannot store text that is not valid UTF-8 in a property list"},
        {"surrogate", "/a\xED\xA0\x80", "cannot store text that is not valid UTF-8 in a property list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = launch_agent_plist(kName, {c.text});
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(text.error(), c.error);
    }
    // DEL and characters beyond the BMP are fine.
    EXPECT_TRUE(launch_agent_plist(kName, {"/a\x7F\xF0\x9F\x8C\x85"}).ok());
}

class LaunchAtLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_mask_ = ::umask(022);
        fs::create_directories(home_.path() / "Library");
    }
    void TearDown() override { ::umask(saved_mask_); }

    testing::TempHome home_;
    mode_t saved_mask_ = 0;
};

TEST_F(LaunchAtLoginTest, EnableCreatesFolderAndFileAndDisableRemovesIt) {
    LaunchAtLogin launch = launch_agent_for(kName, "/bin/sh");
    EXPECT_FALSE(launch.is_enabled().value());

    ASSERT_TRUE(launch.enable().ok());
    EXPECT_TRUE(launch.is_enabled().value());
    EXPECT_EQ(fs::status(agents(home_)).permissions(), static_cast<fs::perms>(0755));
    EXPECT_EQ(fs::status(agent_file(home_)).permissions(), static_cast<fs::perms>(0644));
    EXPECT_EQ(testing::read_file(agent_file(home_)), launch_agent_plist(kName, {"/bin/sh"}).value());

    ASSERT_TRUE(launch.disable().ok());
    EXPECT_FALSE(fs::exists(agent_file(home_)));
    EXPECT_FALSE(launch.is_enabled().value());
}

TEST_F(LaunchAtLoginTest, EnablingAgainRewritesTheOneFileWithTheCurrentPath) {
    ASSERT_TRUE(launch_agent_for(kName, "/bin/sh").enable().ok());
    // A longer content first, so a missing truncate would leave a tail behind.
    testing::write_file(agent_file(home_), std::string(4096, 'x'));
    ASSERT_TRUE(launch_agent_for(kName, "/bin").enable().ok());

    EXPECT_EQ(std::distance(fs::directory_iterator(agents(home_)), fs::directory_iterator()), 1);
    EXPECT_EQ(parse_plist(testing::read_file(agent_file(home_)))["ProgramArguments"], nlohmann::json::array({"/bin"}));
}

// The agent is replaced as a whole (a new file renamed over the old one), never
// truncated and rewritten in place: a second name for the old file keeps the
// old content, and no temporary file is left beside the agent.
TEST_F(LaunchAtLoginTest, EnablingReplacesTheAgentFileAtomically) {
    ASSERT_TRUE(launch_agent_for(kName, "/bin/sh").enable().ok());
    const std::string old_content = testing::read_file(agent_file(home_));
    const fs::path witness = home_.path() / "old agent";
    fs::create_hard_link(agent_file(home_), witness);

    ASSERT_TRUE(launch_agent_for(kName, "/bin").enable().ok());
    EXPECT_EQ(testing::read_file(witness), old_content);
    EXPECT_EQ(testing::read_file(agent_file(home_)), launch_agent_plist(kName, {"/bin"}).value());
    EXPECT_EQ(fs::status(agent_file(home_)).permissions(), static_cast<fs::perms>(0644));
    EXPECT_EQ(std::distance(fs::directory_iterator(agents(home_)), fs::directory_iterator()), 1);
}

TEST_F(LaunchAtLoginTest, MissingLibraryFolderIsNotCreated) {
    fs::remove(home_.path() / "Library");
    const auto result = launch_agent_for(kName, "/bin/sh").enable();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_FALSE(fs::exists(home_.path() / "Library"));
}

TEST_F(LaunchAtLoginTest, ProgramPathErrors) {
    const auto missing = launch_agent_for(kName, "/nonexistent/ombrel").enable();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "app path doesn't exist: /nonexistent/ombrel");

    const auto relative = launch_agent_for(kName, ".").enable();  // "." always exists
    ASSERT_FALSE(relative.ok());
    EXPECT_EQ(relative.error(), "app path is not absolute: .");

    EXPECT_FALSE(fs::exists(agents(home_)));
}

// An app run from a disk image or Downloads without being moved runs from a
// random copy under "AppTranslocation", which is gone at the next login.
TEST_F(LaunchAtLoginTest, TranslocatedAppIsRefusedWithAHintToMoveIt) {
    const std::string refused =
        "cannot enable launch at login while the app runs from a translocated location; "
        "move it to the Applications folder first";
    struct Case {
        std::string folder;  // under the home folder; the program is a file in it
        std::string error;   // empty: enabling succeeds
    };
    const Case cases[] = {
        {"private/var/folders/x/T/AppTranslocation/3F2A/d/Ombrel Wallpaper.app/Contents/MacOS", refused},
        {"AppTranslocation", refused},
        {"NotAppTranslocation/bin", ""},
        {"AppTranslocation2/bin", ""},
        {"Applications/AppTranslocation.app/Contents/MacOS", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path program = home_.path() / c.folder / "ombrel";
        fs::create_directories(program.parent_path());
        testing::write_file(program, "");
        const auto result = launch_agent_for(kName, program.string()).enable();
        if (c.error.empty()) {
            EXPECT_TRUE(result.ok()) << result.error();
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), c.error);
            EXPECT_FALSE(fs::exists(agent_file(home_)));
        }
        fs::remove_all(agents(home_));
    }

    // Where the app belongs is said first, even when the copy is gone already; a copy on a mounted disk
    // image (/Volumes) is refused the same way.
    const std::string gone = "/private/var/folders/x/T/AppTranslocation/3F2A/d/gone";
    EXPECT_EQ(launch_agent_for(kName, gone).enable().error(), refused);
    EXPECT_EQ(launch_agent_for(kName, "/Volumes/Ombrel Wallpaper/Ombrel Wallpaper.app/Contents/MacOS/ombrel")
                  .enable()
                  .error(),
              "cannot enable launch at login while the app runs from a disk image or another volume under /Volumes; "
              "move it to the Applications folder first");
    EXPECT_FALSE(fs::exists(agent_file(home_)));
}

// The agent ties itself to the app (Login Items on macOS 13+ list it under the app's name) and its
// program reads back from the file whatever the path holds.
TEST(LaunchAgentPlist, NamesTheAppAndItsProgramReadsBack) {
    const std::string path = "/Apps/A&B <x> \"q\" 'a'\tcr\r/壁纸/bin";
    auto text = launch_agent_plist(kName, {path, "--flag"}, "com.tarnwick.ombrel.app");
    ASSERT_TRUE(text.ok()) << text.error();
    const nlohmann::json expected = {
        {"Label", kName},
        {"ProgramArguments", nlohmann::json::array({path, "--flag"})},
        {"AssociatedBundleIdentifiers", nlohmann::json::array({"com.tarnwick.ombrel.app"})},
        {"RunAtLoad", true}};
    EXPECT_EQ(parse_plist(text.value()), expected);
    EXPECT_EQ(launch_agent_program(text.value()), path);

    struct Case {
        const char* name;
        std::string plist;
    };
    const Case unread[] = {
        {"no ProgramArguments", "<plist><dict><key>Label</key><string>x</string></dict></plist>"},
        {"not an array", "<key>ProgramArguments</key><string>/bin/sh</string>"},
        {"empty array", "<key>ProgramArguments</key><array></array>"},
        {"unclosed string", "<key>ProgramArguments</key><array><string>/bin/sh"},
        {"unknown entity", "<key>ProgramArguments</key><array><string>/a&nbsp;b</string></array>"},
        {"bare ampersand", "<key>ProgramArguments</key><array><string>/a&b</string></array>"},
        {"NUL character", "<key>ProgramArguments</key><array><string>/a&#0;b</string></array>"},
    };
    for (const auto& c : unread) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launch_agent_program(c.plist), std::nullopt);
    }
    EXPECT_EQ(launch_agent_program("<key>ProgramArguments</key>\n  <array>\n    <string>/a&#60;b</string>"), "/a<b");
}

// The app moved since launch at login was switched on: the agent starts a path that is gone. The
// first query points it at this copy; a copy that will be gone itself leaves it and shows no mark.
TEST_F(LaunchAtLoginTest, AnAgentOfAnotherCopyIsPointedAtThisOneUnlessThisOneWillBeGone) {
    const fs::path moved = home_.path() / "Applications/Ombrel Wallpaper.app/Contents/MacOS/ombrel";
    fs::create_directories(moved.parent_path());
    testing::write_file(moved, "");
    const std::string old_path = "/Users/me/Downloads/Ombrel Wallpaper.app/Contents/MacOS/ombrel";
    fs::create_directories(agents(home_));
    const std::string old_agent = launch_agent_plist(kName, {old_path}).value();

    for (const std::string copy : {"/private/var/folders/x/T/AppTranslocation/3F2A/d/Ombrel Wallpaper.app/ombrel",
                                   "/Volumes/Ombrel Wallpaper/Ombrel Wallpaper.app/Contents/MacOS/ombrel"}) {
        SCOPED_TRACE(copy);
        testing::write_file(agent_file(home_), old_agent);
        EXPECT_FALSE(launch_agent_for(kName, copy).is_enabled().value());
        EXPECT_EQ(testing::read_file(agent_file(home_)), old_agent);
    }

    const LaunchAtLogin launch = launch_agent_for(kName, moved.string());
    EXPECT_TRUE(launch.is_enabled().value());
    EXPECT_EQ(testing::read_file(agent_file(home_)), launch_agent_plist(kName, {moved.string()}).value());

    // An agent whose program cannot be read is not taken for this copy, and is left as it is.
    testing::write_file(agent_file(home_), "bplist00");
    EXPECT_FALSE(launch.is_enabled().value());
    EXPECT_EQ(testing::read_file(agent_file(home_)), "bplist00");
}

TEST_F(LaunchAtLoginTest, PathXmlCannotCarryFailsWithoutWritingAFile) {
    const fs::path odd = home_.path() /
                         "bin\x01"
                         "app";
    testing::write_file(odd, "");
    const auto result = launch_agent_for(kName, odd.string()).enable();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "cannot store U+0001 in a property list");
    EXPECT_FALSE(fs::exists(agent_file(home_)));
}

TEST_F(LaunchAtLoginTest, DisableWithoutFileSucceeds) {
    EXPECT_TRUE(launch_agent_for(kName, "/bin/sh").disable().ok());
    EXPECT_FALSE(fs::exists(agents(home_)));
}

// A directory starts nothing at login: no mark, and switching off reports it.
TEST_F(LaunchAtLoginTest, DirectoryInPlaceOfTheFileIsNotEnabled) {
    fs::create_directories(agent_file(home_));
    LaunchAtLogin launch = launch_agent_for(kName, "/bin/sh");
    EXPECT_FALSE(launch.is_enabled().value());
    const auto removed = launch.disable();
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(), "Is a directory");
}

TEST(LaunchAtLoginHome, EmptyHomeFallsBackToTheUserDatabase) {
    testing::ScopedEnv empty("HOME", std::string());
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(launch_agent_file_path(LoginEntry{kName, "/bin/sh", {}, {}}).value(),
              std::string(entry->pw_dir) + "/Library/LaunchAgents/Ombrel Wallpaper.plist");
}

}  // namespace
}  // namespace ombrel::desktop
