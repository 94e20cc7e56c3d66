// The picture methods that run a program: what each runs, what it logs, how it
// fails, and how the Linux table falls through when a program is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/edition.h"
#include "desktop/picture_program.h"
#include "desktop/setter_gsettings.h"
#include "desktop/setter_swaymsg.h"
#include "platform/child_process.h"
#include "tests/desktop/linux_test_env.h"
#include "tests/support/fake_program.h"

namespace ombrel::desktop {
namespace {

using testing::CapturedStderr;
using testing::FakePrograms;
using testing::ScopedEnv;
using testing::ScopedSession;
using testing::TempDir;

// Each run of a fake program as a line: its name, then its arguments, separated by "|".
std::string recorder(const std::string& name, const TempDir& dir) {
    return "{ printf '%s' " + name + "; printf '|%s' \"$@\"; printf '\\n'; } >> " +
           testing::shell_quote((dir.path() / "runs").string());
}

std::string runs(const TempDir& dir) {
    std::error_code ignored;
    return std::filesystem::exists(dir.path() / "runs", ignored) ? testing::read_file(dir.path() / "runs") : "";
}

class ProgramSetters : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }

    // GSettings on its keyfile backend in a folder of the test's own.
    TempDir config_;
    ScopedEnv backend_{"GSETTINGS_BACKEND", "keyfile"};
    ScopedEnv config_home_{"XDG_CONFIG_HOME", config_.path().string()};
    TempDir record_;
};

// `gsettings get`, with the test's backend.
std::string gsettings_get(const std::string& schema, const std::string& key) {
    platform::ProcessOptions options;
    options.program = "gsettings";
    options.args = {"get", schema, key};
    options.stdout_to = platform::ChildStream::capture;
    options.stderr_to = platform::ChildStream::capture;
    const auto done = platform::run_process(options);
    EXPECT_TRUE(done.ok() && done.value().success()) << (done.ok() ? done.value().stderr_bytes : done.error());
    return done.ok() ? done.value().stdout_bytes : "";
}

TEST_F(ProgramSetters, GSettingsDesktopsStoreThePictureInTheirOwnKeys) {
    const std::string path = "/home/me/My Pictures/壁纸.jpg";
    const std::string uri = "'file:///home/me/My%20Pictures/%E5%A3%81%E7%BA%B8.jpg'\n";

    CapturedStderr log;
    ASSERT_TRUE(gsettings_setter(kGnomeBackground).set_picture(path).ok());
    EXPECT_EQ(gsettings_get("org.gnome.desktop.background", "picture-uri"), uri);
    EXPECT_EQ(gsettings_get("org.gnome.desktop.background", "picture-uri-dark"), uri);

    ASSERT_TRUE(gsettings_setter(kCinnamonBackground).set_picture(path).ok());
    EXPECT_EQ(gsettings_get("org.cinnamon.desktop.background", "picture-uri"), uri);

    // MATE keeps a plain path; quotes and backslashes reach it unchanged.
    ASSERT_TRUE(gsettings_setter(kMateBackground).set_picture("/home/me/o'k\\壁纸 x.jpg").ok());
    EXPECT_EQ(gsettings_get("org.mate.background", "picture-filename"), "\"/home/me/o'k\\\\壁纸 x.jpg\"\n");

    EXPECT_EQ(log.text(),
              "INFO - Wallpaper set successfully with gsettings\n"
              "INFO - Wallpaper set successfully with gsettings\n"
              "INFO - Wallpaper set successfully with gsettings\n");

    const Status not_utf8 = gsettings_setter(kMateBackground).set_picture("/home/me/\xFF.jpg");
    ASSERT_FALSE(not_utf8.ok());
    EXPECT_EQ(not_utf8.error(), "Failed to set wallpaper with gsettings: the picture's path is not valid UTF-8");
}

TEST_F(ProgramSetters, GnomeBefore42HasNoDarkKeyAndGetsOnlyPictureUri) {
    FakePrograms fake;
    fake.add("gsettings", recorder("gsettings", record_) +
                              "\n[ \"$1\" = list-keys ] && printf 'picture-options\\npicture-uri\\nprimary-color\\n'"
                              "\nexit 0");
    CapturedStderr log;
    ASSERT_TRUE(gsettings_setter(kGnomeBackground).set_picture("/p/a.jpg").ok());
    EXPECT_EQ(log.text(), "INFO - Wallpaper set successfully with gsettings\n");
    EXPECT_EQ(runs(record_),
              "gsettings|list-keys|org.gnome.desktop.background\n"
              "gsettings|set|org.gnome.desktop.background|picture-uri|'file:///p/a.jpg'\n");
}

TEST_F(ProgramSetters, AFailingRunIsReportedWithWhatTheProgramSaid) {
    const struct {
        const char* program;
        std::string script;
        std::function<Status(const std::string&)> set;
        std::string error;
    } cases[] = {
        {"gsettings",
         "printf 'No such schema \\342\\200\\234org.gnome.desktop.background\\342\\200\\235\\n' >&2; exit 1",
         gsettings_setter(kGnomeBackground).set_picture,
         "Failed to set wallpaper with gsettings: No such schema “org.gnome.desktop.background”"},
        {"gsettings", "exit 1", gsettings_setter(kMateBackground).set_picture,
         "Failed to set wallpaper with gsettings: exit status: 1"},
        {"swaymsg", "echo '[{\"success\": false}]'; echo 'Error: Invalid output' >&2; exit 2",
         swaymsg_setter().set_picture, "Failed to set wallpaper with swaymsg: Error: Invalid output"},
        {"swaymsg", "kill -9 $$", swaymsg_setter().set_picture,
         "Failed to set wallpaper with swaymsg: signal: 9 (SIGKILL)"},
    };
    for (const auto& c : cases) {
        FakePrograms fake(c.program, c.script);
        CapturedStderr log;
        const Status done = c.set("/p/a.jpg");
        ASSERT_FALSE(done.ok()) << c.error;
        EXPECT_FALSE(done.unavailable());
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(log.text(), "");
    }
}

// A key locked by dconf: gsettings says so only in words, `gsettings writable` as a value.
TEST_F(ProgramSetters, ALockedKeyIsARefusal) {
    for (const bool locked : {true, false}) {
        FakePrograms fake;
        fake.add("gsettings", recorder("gsettings", record_) +
                                  "\ncase \"$1\" in"
                                  "\n  set) printf 'The key is not writable\\n' >&2; exit 1;;"
                                  "\n  writable) echo " +
                                  (locked ? std::string("false") : std::string("true")) +
                                  ";;"
                                  "\n  list-keys) printf 'picture-uri\\n';;"
                                  "\nesac");
        const Status done = gsettings_setter(kMateBackground).set_picture("/p/a.jpg");
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), "Failed to set wallpaper with gsettings: The key is not writable");
        EXPECT_EQ(done.error_kind(), locked ? ErrorKind::refused : ErrorKind::failed);
    }
    EXPECT_NE(runs(record_).find("gsettings|writable|org.mate.background|picture-filename\n"), std::string::npos)
        << runs(record_);
}

TEST_F(ProgramSetters, ARunThatNeverEndsIsKilledAtTheLimit) {
    FakePrograms fake("swaymsg", "exec sleep 30");
    const auto started = std::chrono::steady_clock::now();
    const auto done =
        run_setter_program("swaymsg", (fake.dir() / "swaymsg").string(), {}, std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "Failed to set wallpaper with swaymsg: swaymsg did not finish within 300 milliseconds");
    EXPECT_GE(kSetterProgramTimeLimit, std::chrono::seconds(10));
}

// The Linux table end to end with fake programs and nothing else on PATH.
class ProgramFallback : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }

    Status set(const testing::SessionVariables& session) {
        const ScopedSession scoped(session);
        return set_desktop_picture(desktop_edition().setters, "/home/me/a b.jpg");
    }

    TempDir record_;
    FakePrograms fake_;
    ScopedEnv path_{"PATH", fake_.dir().string()};
};

TEST_F(ProgramFallback, SwayGetsTheQuotedPathAndFill) {
    fake_.add("swaymsg", recorder("swaymsg", record_));
    CapturedStderr log;
    ASSERT_TRUE(set({"sway", "/run/sway.sock", "wayland-1", {}}).ok());
    EXPECT_EQ(runs(record_), "swaymsg|output|*|bg|" + sway_path_argument("/home/me/a b.jpg").value() + "|fill\n");
    EXPECT_EQ(log.text(), "INFO - Wallpaper set successfully with swaymsg\n");
}

TEST_F(ProgramFallback, PlainX11TriesXwallpaperThenFeh) {
    const testing::SessionVariables x11{"i3", {}, {}, ":0"};
    {
        CapturedStderr log;
        const Status none = set(x11);
        EXPECT_TRUE(none.unavailable());
        EXPECT_EQ(none.error(),
                  "no supported desktop found (XDG_CURRENT_DESKTOP=i3, SWAYSOCK unset, WAYLAND_DISPLAY unset, DISPLAY "
                  "set)");
        EXPECT_EQ(log.text(), "");
    }
    fake_.add("feh", recorder("feh", record_));
    {
        CapturedStderr log;
        ASSERT_TRUE(set(x11).ok());
        EXPECT_EQ(log.text(), "INFO - Wallpaper set successfully with feh\n");
    }
    fake_.add("xwallpaper", recorder("xwallpaper", record_));
    {
        CapturedStderr log;
        ASSERT_TRUE(set(x11).ok());
        EXPECT_EQ(log.text(), "INFO - Wallpaper set successfully with xwallpaper\n");
    }
    fake_.add("xwallpaper", recorder("xwallpaper", record_) + "\nexit 1");
    const Status failed = set(x11);  // a program that is there and fails is the answer; feh is not tried
    EXPECT_EQ(failed.error(), "Failed to set wallpaper with xwallpaper: exit status: 1");

    EXPECT_EQ(runs(record_),
              "feh|--no-fehbg|--bg-fill|/home/me/a b.jpg\n"
              "xwallpaper|--zoom|/home/me/a b.jpg\n"
              "xwallpaper|--zoom|/home/me/a b.jpg\n");
}

TEST_F(ProgramFallback, ADesktopWhoseProgramIsMissingIsNotSupported) {
    // No gsettings on PATH: GNOME's method steps aside, and a bare X method does
    // not paint under GNOME's own desktop.
    fake_.add("xwallpaper", recorder("xwallpaper", record_));
    const Status done = set({"ubuntu:GNOME", {}, {}, ":0"});
    EXPECT_TRUE(done.unavailable());
    EXPECT_EQ(done.error(),
              "no supported desktop found (XDG_CURRENT_DESKTOP=ubuntu:GNOME, SWAYSOCK unset, WAYLAND_DISPLAY unset, "
              "DISPLAY set)");
    EXPECT_EQ(runs(record_), "");
}

}  // namespace
}  // namespace ombrel::desktop
