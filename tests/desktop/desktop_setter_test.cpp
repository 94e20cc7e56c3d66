/*
 * Runs set_wallpaper against fake osascript shell scripts and checks how their outcome becomes a
 * Status and log lines. The script's standard error ends up in the error text, while
 * CapturedStderr sees what this process logs, so the two are checked separately. Other tests
 * record the arguments to verify the AppleScript escaping, flood both output streams, and let the
 * script overrun its time limit. A fake must stay in scope while set_wallpaper runs.
 */
#include "desktop/setter_osascript.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/child_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

using testing::CapturedStderr;
using testing::FakePrograms;

// Ends with the opening quote of the AppleScript string, so the escaped path and one closing quote
// are all that may follow.
const std::string kScriptStart = "tell application \"System Events\" to tell every desktop to set picture to \"";

class DesktopSetter : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }
};

TEST_F(DesktopSetter, SuccessIgnoresStdoutAndLogsOneInfoLine) {
    // The text looks like a failure but goes to stdout with exit code 0; only the exit status may
    // decide.
    FakePrograms fake("osascript", "echo 'error: this is only output'\nexit 0");
    CapturedStderr captured;
    const Status result = set_wallpaper("/tmp/picture.jpg");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(captured.text(), "INFO - Wallpaper set successfully on macOS\n");
}

TEST_F(DesktopSetter, AnyEndOtherThanExitZeroIsAnErrorCarryingStderr) {
    struct Case {
        const char* name;
        std::string script;
        std::string message;
    };
    // Standard error is carried over with its trailing newline. In the invalid UTF-8 row, \377 is
    // one bad byte and \343\201 a cut-off three-byte sequence, so two U+FFFD result. The last
    // script kills its own shell, so there is no exit code, yet its text is still reported.
    const Case cases[] = {
        {"exit 1, silent", "exit 1", "Failed to set wallpaper on macOS: "},
        {"exit 2 keeps trailing newline", "echo out\nprintf 'execution error: denied (-1728)\\n' >&2\nexit 2",
         "Failed to set wallpaper on macOS: execution error: denied (-1728)\n"},
        {"invalid UTF-8 replaced", "printf 'bad \\377\\343\\201 end\\n' >&2\nexit 1",
         "Failed to set wallpaper on macOS: bad \xEF\xBF\xBD\xEF\xBF\xBD end\n"},
        {"signal death", "printf 'dying\\n' >&2\nkill -9 $$", "Failed to set wallpaper on macOS: dying\n"},
    };
    for (const auto& c : cases) {
        FakePrograms fake("osascript", c.script);
        CapturedStderr captured;
        const Status result = set_wallpaper("/tmp/picture.jpg");
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.message) << c.name;
        // Ordinary failures log nothing, including the one with code -1728; the hint tested below
        // belongs to -1743.
        EXPECT_EQ(captured.text(), "") << c.name;
    }
}

// macOS refused the Apple events (the user said no to the Automation prompt):
// the failure keeps its text, and one line says where to allow them.
TEST_F(DesktopSetter, RefusedAppleEventsAlsoSayWhereToAllowThem) {
    const std::string refusal =
        "58:114: execution error: Not authorized to send Apple events to System Events. (-1743)\n";
    // Shell quoting and '%s' pass the text through literally, newline included.
    FakePrograms fake("osascript", "printf '%s' " + testing::shell_quote(refusal) + " >&2\nexit 1");
    CapturedStderr captured;
    const Status result = set_wallpaper("/tmp/picture.jpg");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to set wallpaper on macOS: " + refusal);
    EXPECT_EQ(captured.text(),
              "WARN - macOS refused the Apple events that set the desktop picture: allow the app to control System "
              "Events in System Settings › Privacy & Security › Automation (on macOS 10.14 to 12: System Preferences "
              "› Security & Privacy › Privacy › Automation)\n");
}

TEST_F(DesktopSetter, MissingOsascriptGivesTheSystemTextAndLogsNothing) {
    testing::TempDir empty;
    // PATH holds just an empty folder, so osascript cannot be started. The error is then the bare
    // system text, without the "Failed to set wallpaper on macOS: " prefix.
    testing::ScopedEnv path("PATH", empty.path().string());
    CapturedStderr captured;
    const Status result = set_wallpaper("/tmp/picture.jpg");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_EQ(captured.text(), "");
}

// Reads the quoted text at the end of the script back, taking each backslash as an escape.
std::string unescape_quoted_tail(const std::string& script) {
    EXPECT_EQ(script.rfind(kScriptStart, 0), 0u) << script;
    std::string out;
    size_t i = kScriptStart.size();
    for (; i < script.size(); ++i) {
        // Takes the character after a backslash literally, so an escaped quote does not end the
        // text: /a\"b\\c" reads back as /a"b\c and stops at the final quote.
        if (script[i] == '\\' && i + 1 < script.size()) {
            out.push_back(script[++i]);
        } else if (script[i] == '"') {
            break;
        } else {
            out.push_back(script[i]);
        }
    }
    // The first unescaped quote must be the script's last character. If the path could close the
    // string early, i would stop sooner; with no closing quote it would run to script.size().
    EXPECT_EQ(i, script.size() - 1) << "text after the closing quote: " << script;
    return out;
}

TEST_F(DesktopSetter, PassesExactlyDashEAndTheScriptWithThePathEscaped) {
    testing::TempDir out;
    const auto args_file = out.path() / "args";
    // A NUL after each argument keeps their boundaries exact whatever the path contains. The
    // redirection truncates the file, so each run leaves only its own arguments.
    FakePrograms fake("osascript", "printf '%s\\0' \"$@\" > " + testing::shell_quote(args_file.string()));

    // The path ending in a backslash matters most: left unescaped, it would turn the closing quote
    // into part of the string. $HOME and the backquotes would change if a shell ever expanded the
    // script.
    const std::string paths[] = {
        "/Users/me/.ombrel-wallpaper-client/pic.jpg",
        "/tmp/a \"quoted\" name.jpg",
        "/tmp/back\\slash\\",
        "/tmp/\\\"mixed\"\\.png",
        "/tmp/ünïcode 壁纸 $HOME `x`.jpg",
    };
    for (const auto& path : paths) {
        CapturedStderr captured;
        ASSERT_TRUE(set_wallpaper(path).ok()) << path;
        const std::string recorded = testing::read_file(args_file);
        const std::string script = applescript_for_path(path);
        // The NULs are appended as single characters, because a C string literal would end at the
        // first one.
        EXPECT_EQ(recorded, std::string("-e") + '\0' + script + '\0') << path;
        EXPECT_EQ(unescape_quoted_tail(script), path);
    }
    // A spelled-out result, since the loop above compares against applescript_for_path itself.
    EXPECT_EQ(applescript_for_path("/a\"b\\c"), kScriptStart + "/a\\\"b\\\\c\"");
}

TEST_F(DesktopSetter, LargeOutputOnBothStreamsDoesNotDeadlock) {
    // Both streams carry over a megabyte at the same time, more than a pipe normally buffers, so
    // reading one to its end before the other would hang. Exit code 1 makes the standard error
    // text visible in the result.
    FakePrograms fake("osascript",
                      "head -c 1200000 /dev/zero | tr '\\0' o &\n"
                      "head -c 1300000 /dev/zero | tr '\\0' e >&2\n"
                      "wait\nexit 1");
    const Status result = set_wallpaper("/tmp/picture.jpg");
    ASSERT_FALSE(result.ok());
    // Only the last 64 KiB of the setter's standard error are kept.
    EXPECT_TRUE(result.error() == "Failed to set wallpaper on macOS: " + std::string(platform::kCapturedBytesKept, 'e'))
        << result.error().size() << " bytes";
}

TEST_F(DesktopSetter, AnOsascriptThatNeverEndsIsKilledAtTheTimeLimit) {
    using std::chrono::milliseconds;
    EXPECT_GE(kSetWallpaperTimeLimit, std::chrono::seconds(120));  // room for the permission prompt

    struct Case {
        const char* script;
        milliseconds limit;
        const char* limit_text;
    };
    // The limit text uses whole seconds for 2000 ms and milliseconds for 300 ms. What the second
    // script printed before the limit does not appear in the error.
    const Case cases[] = {
        {"exec sleep 30", milliseconds(2000), "2 seconds"},  // the program itself hangs
        {"printf 'waiting for consent\\n' >&2\nsleep 30", milliseconds(300),
         "300 milliseconds"},  // a child of it keeps the pipe open
    };
    for (const auto& c : cases) {
        FakePrograms fake("osascript", c.script);
        CapturedStderr captured;
        const auto started = std::chrono::steady_clock::now();
        const Status result = set_wallpaper("/tmp/picture.jpg", c.limit);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(result.ok()) << c.script;
        EXPECT_EQ(result.error(),
                  std::string("Failed to set wallpaper on macOS: osascript did not finish within ") + c.limit_text)
            << c.script;
        EXPECT_GE(took, c.limit) << c.script;
        // The slack allows for a slow machine yet stays far below the 30-second sleep: at most 12
        // seconds for the first case, so waiting for the script to end would fail here.
        EXPECT_LT(took, c.limit + std::chrono::seconds(10)) << c.script;
        EXPECT_EQ(captured.text(), "") << c.script;
    }

    // A script that ends within its limit is still an ordinary success.
    FakePrograms quick("osascript", "sleep 0.1");
    CapturedStderr captured;
    EXPECT_TRUE(set_wallpaper("/tmp/picture.jpg", std::chrono::seconds(5)).ok());
    EXPECT_EQ(captured.text(), "INFO - Wallpaper set successfully on macOS\n");
}

}  // namespace
}  // namespace ombrel::desktop
