// The picture methods that talk D-Bus (Xfconf, plasmashell), against fake
// services owned by a helper on a private session bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/file_uri.h"
#include "desktop/setter_plasmashell.h"
#include "desktop/setter_xfconf.h"
#include "tests/support/background_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/private_session_bus.h"

namespace ombrel::desktop {
namespace {

using nlohmann::json;
using testing::CapturedStderr;
using testing::TempDir;

// Gives each test its own bus, record file and PATH. A test starts the fakes it needs, calls a
// setter, then reads back what the fakes recorded; a test that starts none sees a bus without
// those services.
class DbusSetters : public ::testing::Test {
protected:
    // Several tests compare the captured log text exactly, so the logger has to be in place before
    // a setter runs.
    void SetUp() override { testing::ensure_logger_installed(); }

    // Starts the fake services with these arguments (and the record file) and
    // waits until they own their names.
    void start_services(std::vector<std::string> args) {
        // Inserted at the front, so the interpreter and script path lead the command line and the
        // caller's options follow as script arguments.
        args.insert(args.begin(),
                    {OMBREL_SYSTEM_PYTHON, std::string(OMBREL_TEST_DESKTOP_DIR) + "/fake_desktop_services.py",
                     "--record", record_file().string()});
        services_ = std::make_unique<testing::BackgroundProcess>(args);
        // The helper prints "ready" once it owns its names. Without this wait a setter could call
        // a name that nobody owns yet and fail for the wrong reason.
        ASSERT_EQ(services_->read_line(), "ready");
    }

    // channels maps a channel name to its properties and their values. extra carries further
    // helper options, such as --fail, placed after --xfconf.
    void start_xfconf(const json& channels, std::vector<std::string> extra = {}) {
        testing::write_file(dir_.path() / "xfconf.json", channels.dump());
        extra.insert(extra.begin(), {"--xfconf", (dir_.path() / "xfconf.json").string()});
        start_services(extra);
    }

    std::filesystem::path record_file() const { return dir_.path() / "calls"; }

    // The calls the services received, one JSON array each.
    std::vector<json> calls() const {
        std::vector<json> out;
        std::error_code ignored;
        // A missing record file reads as no calls rather than as an error.
        if (!std::filesystem::exists(record_file(), ignored)) return out;
        std::istringstream lines(testing::read_file(record_file()));
        for (std::string line; std::getline(lines, line);) out.push_back(json::parse(line));
        return out;
    }

    // The properties set through Xfconf, sorted, each as "property=value (type)".
    std::vector<std::string> properties_set() const {
        // In a SetProperty record, index 2 is the property, 3 the type and 4 the value. Other
        // recorded calls, such as GetAllProperties, are skipped.
        std::vector<std::string> out;
        for (const auto& call : calls())
            if (call[0] == "SetProperty")
                out.push_back(call[2].get<std::string>() + "=" + call[4].get<std::string>() + " (" +
                              call[3].get<std::string>() + ")");
        // Sorting makes the comparison independent of the order in which the setter wrote the
        // properties. Expected lists must therefore be in byte order: monitorHDMI-1 comes before
        // monitoreDP-1 because 'H' sorts before 'e'.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are destroyed in reverse order, so services_ goes before the bus it is connected to,
    // and the folder holding its record and input files goes last.
    TempDir dir_;
    testing::PrivateSessionBus bus_;
    std::unique_ptr<testing::BackgroundProcess> services_;
    // Hides any real xrandr on the machine, so monitor names come only from a test's fake. Being
    // declared after bus_, it takes effect once the bus has been constructed under the original
    // PATH.
    const testing::ScopedEnv no_xrandr_{"PATH", "/nonexistent"};
};

// The space and the non-ASCII characters show whether a path arrives unaltered: Xfconf must
// receive it verbatim, while the Plasma script carries a file URI.
const std::string kPicture = "/home/me/.ombrel-wallpaper-client/a b 壁纸.jpg";

TEST_F(DbusSetters, XfceSetsEveryExistingLastImageAndNothingElse) {
    // Only three of these properties should change. image-style, last-single-image and
    // single-workspace-mode lie under the same /backdrop root but do not end in /last-image, and
    // the xfce4-panel entry has a matching name in the wrong channel.
    start_xfconf({{"xfce4-desktop",
                   {{"/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "/old.jpg"},
                    {"/backdrop/screen0/monitorHDMI-1/workspace1/last-image", "/old.jpg"},
                    {"/backdrop/screen0/monitoreDP-1/workspace0/last-image", "/other.jpg"},
                    {"/backdrop/screen0/monitoreDP-1/workspace0/image-style", 5},
                    {"/backdrop/screen0/monitoreDP-1/workspace0/last-single-image", "/old.jpg"},
                    {"/backdrop/single-workspace-mode", true}}},
                  {"xfce4-panel", {{"/backdrop/screen0/monitorX/workspace0/last-image", "/not-ours"}}}});
    CapturedStderr log;
    const Status done = xfconf_setter().set_picture(kPicture);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(log.text(), "INFO - Wallpaper set successfully with xfconf\n");
    // The existing properties have to be read before anything is set, since they decide which ones
    // are written.
    EXPECT_EQ(calls().front(), json::array({"GetAllProperties", "xfce4-desktop", "/backdrop"}));
    EXPECT_EQ(properties_set(), (std::vector<std::string>{
                                    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image=" + kPicture + " (String)",
                                    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image=" + kPicture + " (String)",
                                    "/backdrop/screen0/monitoreDP-1/workspace0/last-image=" + kPicture + " (String)",
                                }));
}

TEST_F(DbusSetters, XfceBeforeXfdesktopRanCreatesThemForEachMonitorAndWorkspace) {
    // The fake answers only --listactivemonitors and exits 1 for anything else, so the setter must
    // ask in that form. Its output marks monitors with "+" and "*", which must not end up in the
    // property names.
    testing::FakePrograms fake("xrandr",
                               "[ \"$1\" = --listactivemonitors ] || exit 1\n"
                               "printf 'Monitors: 2\\n 0: +*HDMI-1 1920/598x1080/336+0+0  HDMI-1\\n"
                               " 1: +DP-2 1280/338x1024/270+1920+0  DP-2\\n'");
    // Replaces the fixture's empty PATH for this test only; as a local it is restored before the
    // fixture's own value is.
    const testing::ScopedEnv path("PATH", fake.dir().string());
    // There is no xfce4-desktop channel, hence no last-image to update. The workspace count comes
    // from xfwm4 instead: 2 monitors times 2 workspaces gives the four properties below.
    start_xfconf({{"xfwm4", {{"/general/workspace_count", 2}}}});
    ASSERT_TRUE(xfconf_setter().set_picture(kPicture).ok());
    EXPECT_EQ(properties_set(), (std::vector<std::string>{
                                    "/backdrop/screen0/monitorDP-2/workspace0/last-image=" + kPicture + " (String)",
                                    "/backdrop/screen0/monitorDP-2/workspace1/last-image=" + kPicture + " (String)",
                                    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image=" + kPicture + " (String)",
                                    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image=" + kPicture + " (String)",
                                }));
}

TEST_F(DbusSetters, XfceWithoutXrandrOrWorkspaceCountCreatesTheDefaultOne) {
    // With no channels at all and no xrandr on PATH, the setter falls back to the monitor name
    // "screen" and workspace 0.
    start_xfconf(json::object());
    ASSERT_TRUE(xfconf_setter().set_picture(kPicture).ok());
    EXPECT_EQ(
        properties_set(),
        (std::vector<std::string>{"/backdrop/screen0/monitorscreen/workspace0/last-image=" + kPicture + " (String)"}));
}

TEST_F(DbusSetters, XfceFailuresAreReported) {
    // The --fail value is an error name, a colon and a message. Only the message may show up in
    // the setter's error.
    start_xfconf({{"xfce4-desktop", {{"/backdrop/screen0/monitorscreen/workspace0/last-image", "/old.jpg"}}}},
                 {"--fail", "org.xfce.Xfconf.Error.PermissionDenied:Permission denied for channel \"xfce4-desktop\""});
    CapturedStderr log;
    const Status refused = xfconf_setter().set_picture(kPicture);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.unavailable());
    EXPECT_EQ(refused.error(), "Failed to set wallpaper with xfconf: Permission denied for channel \"xfce4-desktop\"");

    // D-Bus strings must be valid UTF-8, and the byte FF never occurs in it. The fake is still set
    // to refuse, so getting this text instead of the refusal shows that the path is reported
    // first.
    const Status not_utf8 = xfconf_setter().set_picture("/home/\xFF.jpg");
    EXPECT_EQ(not_utf8.error(), "Failed to set wallpaper with xfconf: the picture's path is not valid UTF-8");
    EXPECT_EQ(log.text(), "");
}

TEST_F(DbusSetters, NoXfconfOnTheBusOrNoBusAtAll) {
    // No service was started, so the bus itself answers that nothing provides the name.
    const Status no_service = xfconf_setter().set_picture(kPicture);
    ASSERT_FALSE(no_service.ok());
    EXPECT_FALSE(no_service.unavailable());
    EXPECT_EQ(no_service.error(),
              "Failed to set wallpaper with xfconf: The name org.xfce.Xfconf was not provided by any .service files");

    // The address names a socket that does not exist, which yields the "No such file or directory"
    // below. It stays in force until the test ends, so checks that need the working bus belong
    // above it.
    const testing::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_.path() / "no-bus").string());
    const Status no_bus_at_all = plasmashell_setter().set_picture(kPicture);
    ASSERT_FALSE(no_bus_at_all.ok());
    EXPECT_EQ(no_bus_at_all.error(),
              "Failed to set wallpaper with plasmashell: cannot connect to the session bus: No such file or directory");
}

TEST_F(DbusSetters, PlasmaRunsOneScriptWithTheUriAsAJavascriptString) {
    start_services({"--plasmashell"});
    // Both quote kinds, a backslash, a space and non-ASCII text are the characters that could end
    // or alter a script string if they went in raw.
    const std::string path = "/home/o'neil/\"quoted\" \\ 壁纸.jpg";
    CapturedStderr log;
    const Status done = plasmashell_setter().set_picture(path);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(log.text(), "INFO - Wallpaper set successfully with plasmashell\n");

    const auto received = calls();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0][0], "evaluateScript");
    const std::string script = received[0][1];
    // This comparison uses the same builder as the setter, so it proves only that the script was
    // sent unchanged. The checks below look at its content.
    EXPECT_EQ(script, plasma_wallpaper_script(file_uri(path)));
    EXPECT_NE(script.find("d.wallpaperPlugin = \"org.kde.image\";"), std::string::npos);
    EXPECT_NE(script.find("d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"),
              std::string::npos);
    // The literal after writeConfig("Image", reads back as the picture's URI.
    const std::string call = "d.writeConfig(\"Image\", ";
    const auto start = script.find(call);
    ASSERT_NE(start, std::string::npos);
    const auto end = script.find(");\n", start);
    // Cuts out what lies between the call's opening text and the next ");" at a line end, quotes
    // included. The literal is also valid JSON, so the JSON parser can undo its escapes. In the
    // URI a double quote becomes %22, a space %20 and a backslash %5C, while the apostrophe stays.
    const std::string literal = script.substr(start + call.size(), end - start - call.size());
    EXPECT_EQ(json::parse(literal).get<std::string>(),
              "file:///home/o'neil/%22quoted%22%20%5C%20%E5%A3%81%E7%BA%B8.jpg");
}

TEST_F(DbusSetters, APlasmaScriptErrorIsReported) {
    // The message has a colon of its own, and "TypeError: " must survive in the reported error.
    start_services(
        {"--plasmashell", "--fail", "org.freedesktop.DBus.Error.Failed:TypeError: desktops is not a function"});
    const Status done = plasmashell_setter().set_picture(kPicture);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "Failed to set wallpaper with plasmashell: TypeError: desktops is not a function");
}

}  // namespace
}  // namespace ombrel::desktop
