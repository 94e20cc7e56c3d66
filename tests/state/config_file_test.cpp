/*
 * Pins the settings file byte for byte, along with the log lines of loading and saving. A strict
 * JSON reader yields the stored mode as text; loading maps that text to a mode, and an unknown one
 * becomes none. Loading stays silent when it finds no usable text, while saving logs either
 * success or the cause of its failure. The tests put files into a temporary home, call the
 * functions and compare file bytes and captured standard error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "state/config_file.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempHome;

// The data directory exists before a test starts, so a save logs its creation only where the test
// has removed it.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensure_logger_installed();
        fs::create_directories(home_.data_dir());
    }

    fs::path config_file() const { return home_.data_dir() / "config.json"; }

    TempHome home_;
};

// The layout takes 24 bytes and the mode's text the rest: china gives 24 + 5 = 29, global 30 and
// none 28.
TEST(ConfigText, IsTheExactPrettyPrintedObjectWithoutTrailingLineFeed) {
    EXPECT_EQ(config_file_text(RefreshMode::china), "{\n  \"refresh_mode\": \"china\"\n}");
    EXPECT_EQ(config_file_text(RefreshMode::global), "{\n  \"refresh_mode\": \"global\"\n}");
    EXPECT_EQ(config_file_text(RefreshMode::none), "{\n  \"refresh_mode\": \"none\"\n}");
    EXPECT_EQ(config_file_text(RefreshMode::china).size(), 29u);
    EXPECT_EQ(config_file_text(RefreshMode::global).size(), 30u);
    EXPECT_EQ(config_file_text(RefreshMode::none).size(), 28u);
}

// Parsing returns the text as it stands, known mode or not. Besides an object, an array of exactly
// one string is taken, so an array holding global gives global, while two strings or a nested
// array give nothing.
TEST(ConfigText, ParsesTheRefreshModeTextOrNothing) {
    struct Case {
        // A std::string built with a length can hold NUL bytes. The china object takes 25 bytes,
        // so length 26 adds the NUL and length 28 also the space and the x after it.
        std::string text;
        std::optional<std::string> mode_text;
    };
    const Case cases[] = {
        {"{\"refresh_mode\": \"global\"}", "global"},
        {"{\"refresh_mode\": \"\\u0067lob\\u0061l\"}", "global"},  // escapes are decoded
        {"{\"refresh_mode\": \"China\"}", "China"},                // no mapping here
        {" \t\r\n{\"refresh_mode\"\n:\t\"x\"\r}\n\n", "x"},
        {"{\"a\": {\"refresh_mode\": 1}, \"refresh_mode\": \"china\", \"b\": [null]}", "china"},
        {"{\"nested\": {\"refresh_mode\": \"china\"}}", std::nullopt},  // only the top level counts
        {"[\"global\"]", "global"},
        {"[]", std::nullopt},
        {"[\"global\", \"china\"]", std::nullopt},
        {"[1]", std::nullopt},
        {"[[\"global\"]]", std::nullopt},
        {"\"global\"", std::nullopt},
        {"null", std::nullopt},
        {"{\"refresh_mode\": {\"x\": \"china\"}}", std::nullopt},
        {"{\"refresh_mode\": [\"china\"]}", std::nullopt},
        {"{\"refresh_mode\": \"china\"} // comment", std::nullopt},
        {"/* c */ {\"refresh_mode\": \"china\"}", std::nullopt},
        {"\xEF\xBB\xBF{\"refresh_mode\": \"china\"}", std::nullopt},  // byte order mark
        {"{\"refresh_mode\": \"china\",}", std::nullopt},             // trailing comma
        {"{'refresh_mode': 'china'}", std::nullopt},
        {"{\"refresh_mode\": \"\\ud800\"}", std::nullopt},  // lone surrogate escape
        // A NUL byte is never JSON, after the value or inside it.
        {std::string("{\"refresh_mode\": \"china\"}\0 x", 28), std::nullopt},
        {std::string("{\"refresh_mode\": \"china\"}\0", 26), std::nullopt},
        {std::string("[\"global\"\0]", 11), std::nullopt},
        {std::string("{\"refresh_mode\": \"ch\0ina\"}", 27), std::nullopt},
        {std::string(100000, '[') + std::string(100000, ']'), std::nullopt},  // deep nesting is harmless
    };
    // The message is cut to 60 characters because the nesting case is 200,000 characters long.
    for (const auto& c : cases)
        EXPECT_EQ(parse_refresh_mode_text(c.text), c.mode_text) << ::testing::PrintToString(c.text.substr(0, 60));
}

// Mode none comes with or without a log line. Text that parses but names no known mode, such as
// China or a mode with a leading space, is logged; a value that is no string, a duplicate key or
// bad JSON is not. Duplicates are refused even when both values agree.
TEST_F(ConfigFile, LoadsTheModeAndLogsOnlyWhenTheFileParses) {
    struct Case {
        std::string text;
        RefreshMode mode;
        bool logged;
    };
    // Other keys such as theme are passed over, yet the whole text must be valid: a bad byte in
    // another value or after the closing brace spoils the file.
    const Case cases[] = {
        {"{\"refresh_mode\": \"global\", \"theme\": 3}", RefreshMode::global, true},
        {"{\"refresh_mode\": \"china\"}", RefreshMode::china, true},
        {"\n\n{\"refresh_mode\": \"china\"}\n\n", RefreshMode::china, true},
        {"{\"refresh_mode\": \"China\"}", RefreshMode::none, true},
        {"{\"refresh_mode\": \" china\"}", RefreshMode::none, true},
        {"{\"refresh_mode\": \"none\"}", RefreshMode::none, true},
        {"[\"global\"]", RefreshMode::global, true},
        {"{}", RefreshMode::none, false},
        {"{\"refresh_mode\": null}", RefreshMode::none, false},
        {"{\"refresh_mode\": 0}", RefreshMode::none, false},
        {"{\"refresh_mode\": true}", RefreshMode::none, false},
        {"", RefreshMode::none, false},
        {"{\"refresh_mode\": \"china\"} x", RefreshMode::none, false},
        {"{\"refresh_mode\": \"china\", \"refresh_mode\": \"global\"}", RefreshMode::none, false},
        {"{\"refresh_mode\": \"china\", \"refresh_mode\": \"china\"}", RefreshMode::none, false},
        {"[]", RefreshMode::none, false},
        {"[\"global\", \"china\"]", RefreshMode::none, false},
        {"{\"refresh_mode\": \"china\", \"x\": \"\xFF\"}", RefreshMode::none, false},  // not UTF-8
        {"{\"refresh_mode\": \"china\"}\xFF", RefreshMode::none, false},
        {std::string("{\"refresh_mode\": \"china\"}\0 x", 28), RefreshMode::none, false},
    };
    for (const auto& c : cases) {
        testing::write_file(config_file(), c.text);
        CapturedStderr captured;
        EXPECT_EQ(load_config(DataDirectory::in_home()), c.mode) << ::testing::PrintToString(c.text);
        // The line names the mapped mode, so a stored China is logged as none.
        const std::string expected_log =
            c.logged ? "INFO - Loaded config: refresh_mode = " + std::string(to_text(c.mode)) + "\n" : "";
        EXPECT_EQ(captured.text(), expected_log) << ::testing::PrintToString(c.text);
        // Loading leaves the file as it was, usable or not.
        EXPECT_EQ(testing::read_file(config_file()), c.text);
    }
}

TEST_F(ConfigFile, MissingOrUnreadableFileIsNoneWithoutALine) {
    // One capture spans three causes, a missing file, a directory in its place and an unset HOME,
    // so the last check shows that none of them logged.
    CapturedStderr captured;
    EXPECT_EQ(load_config(DataDirectory::in_home()), RefreshMode::none);
    fs::create_directories(config_file());
    EXPECT_EQ(load_config(DataDirectory::in_home()), RefreshMode::none);
    {
        ScopedEnv no_home("HOME", std::nullopt);
        EXPECT_EQ(load_config(DataDirectory::in_home()), RefreshMode::none);
    }
    EXPECT_EQ(captured.text(), "");
}

TEST_F(ConfigFile, SaveWritesTheExactBytesAndLoadReadsThemBack) {
    for (const RefreshMode mode : {RefreshMode::global, RefreshMode::china, RefreshMode::none}) {
        {
            // This capture ends before the next one begins, so each holds the line of one call.
            CapturedStderr captured;
            save_config(DataDirectory::in_home(), mode);
            EXPECT_EQ(captured.text(), "INFO - Saved config: refresh_mode = " + std::string(to_text(mode)) + "\n");
        }
        // The bytes are compared before loading, so an error shared by writer and reader cannot
        // hide in the round trip.
        EXPECT_EQ(testing::read_file(config_file()), config_file_text(mode));
        CapturedStderr captured;
        EXPECT_EQ(load_config(DataDirectory::in_home()), mode);
        EXPECT_EQ(captured.text(), "INFO - Loaded config: refresh_mode = " + std::string(to_text(mode)) + "\n");
    }
}

TEST_F(ConfigFile, SaveTruncatesALongerFileAndCreatesTheDirectoryWhenMissing) {
    // The old file has 500 + 26 = 526 bytes and the new one 28, so a tail left from the old text
    // would show.
    testing::write_file(config_file(), std::string(500, ' ') + "{\"refresh_mode\": \"global\"}");
    save_config(DataDirectory::in_home(), RefreshMode::none);
    EXPECT_EQ(testing::read_file(config_file()), "{\n  \"refresh_mode\": \"none\"\n}");

    fs::remove_all(home_.data_dir());
    CapturedStderr captured;
    // Umask 0 lets the mode asked for at creation show in full.
    const mode_t saved = ::umask(0);
    save_config(DataDirectory::in_home(), RefreshMode::china);
    ::umask(saved);
    // The directory has to exist before the file can be written, hence the order of the two lines.
    EXPECT_EQ(captured.text(), "INFO - Created app directory: " + home_.data_dir().string() +
                                   "\nINFO - Saved config: refresh_mode = china\n");
    struct stat info {};
    ASSERT_EQ(::stat(config_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

// Loading passes over these two states in silence, but a save that cannot store the mode has to
// say why.
TEST_F(ConfigFile, SaveFailuresAreLoggedWithTheirText) {
    fs::create_directories(config_file());
    {
        CapturedStderr captured;
        save_config(DataDirectory::in_home(), RefreshMode::global);
        EXPECT_EQ(captured.text(), "ERROR - Failed to save config: Is a directory\n");
    }
    ScopedEnv no_home("HOME", std::nullopt);
    CapturedStderr captured;
    save_config(DataDirectory::in_home(), RefreshMode::global);
    EXPECT_EQ(captured.text(), "ERROR - Failed to save config: environment variable not found\n");
}

TEST_F(ConfigFile, ReadOnlyDataDirectoryLogsThePermissionMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    // With read and execute but no write permission, the directory can be searched but takes no
    // new file.
    fs::permissions(home_.data_dir(), fs::perms::owner_read | fs::perms::owner_exec);
    CapturedStderr captured;
    save_config(DataDirectory::in_home(), RefreshMode::china);
    EXPECT_EQ(captured.text(), "ERROR - Failed to save config: Permission denied\n");
}

}  // namespace
}  // namespace ombrel
