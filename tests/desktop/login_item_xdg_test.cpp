#include "desktop/login_item_xdg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "Ombrel Wallpaper";
constexpr const char* kId = "com.example.ombrel.test";

LoginEntry entry_for(const std::string& program) { return LoginEntry{kName, program, {}, kId}; }

LaunchAtLogin autostart_for(const std::string& program) {
    static const LoginItemMethod methods[] = {xdg_autostart_login_item()};
    return LaunchAtLogin(methods, entry_for(program));
}

// Runs a program to its end; gives its exit status and both outputs.
struct Ran {
    int status = -1;
    std::string output;
};
Ran run(const std::string& program, const std::vector<std::string>& args) {
    platform::ProcessOptions options;
    options.program = program;
    options.args = args;
    options.stdout_to = platform::ChildStream::capture;
    options.stderr_to = platform::ChildStream::capture;
    const auto done = platform::run_process(options);
    if (!done) return {-1, done.error()};
    return {done.value().success() ? 0 : 1, done.value().stdout_bytes + done.value().stderr_bytes};
}

class XdgAutostart : public ::testing::Test {
protected:
    fs::path autostart_file() const { return config_.path() / "autostart" / (std::string(kId) + ".desktop"); }

    testing::TempHome home_;
    testing::TempDir config_;
    testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", config_.path().string()};
};

TEST_F(XdgAutostart, TheEntryQuotesTheProgramByTheExecRules) {
    // A program folder with the characters the Exec rules quote and escape.
    const fs::path folder = home_.path() / "My Apps $HOME `x` \"q\" 'a' 100% \\ ;&|<>*?#()~";
    const std::string program = (folder / "ombrel-wallpaper-client").string();
    const auto text = autostart_entry_text(entry_for(program));
    ASSERT_TRUE(text.ok()) << text.error();

    const std::string home = home_.path().string();
    EXPECT_EQ(
        text.value(),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Ombrel Wallpaper\n"
        "Exec=\"" +
            home +
            "/My Apps \\\\$HOME \\\\`x\\\\` \\\\\"q\\\\\" 'a' 100%% \\\\\\\\ ;&|<>*?#()~/ombrel-wallpaper-client\"\n"
            "TryExec=" +
            home +
            "/My Apps $HOME `x` \"q\" 'a' 100% \\\\ ;&|<>*?#()~/ombrel-wallpaper-client\n"
            "Icon=com.example.ombrel.test\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
    const fs::path file = config_.path() / "entry.desktop";
    testing::write_file(file, text.value());
    const Ran validated = run("desktop-file-validate", {file.string()});
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_EQ(validated.output, "");
}

TEST_F(XdgAutostart, EnableWritesTheEntryAndDisableRemovesIt) {
    const fs::path folder = home_.path() / "My Apps ;&|<>*?#()~ 壁纸";
    fs::create_directories(folder);
    const std::string program = (folder / "ombrel-wallpaper-client").string();
    testing::write_file(program, "");
    ::chmod(program.c_str(), 0755);

    const LaunchAtLogin launch = autostart_for(program);
    EXPECT_FALSE(launch.is_enabled().value());
    ASSERT_TRUE(launch.enable().ok());
    EXPECT_TRUE(launch.is_enabled().value());
    EXPECT_EQ(testing::read_file(autostart_file()), autostart_entry_text(entry_for(program)).value());

    ASSERT_TRUE(launch.disable().ok());
    EXPECT_FALSE(fs::exists(autostart_file()));
    EXPECT_FALSE(launch.is_enabled().value());
    EXPECT_TRUE(launch.disable().ok());  // nothing to remove is fine
}

// What the programs that start autostart entries make of the entry: GLib
// launches it, systemd's generator turns it into a user service that
// systemd-analyze accepts, desktop-file-validate finds it valid. Enabling
// succeeds exactly for the program paths all of them take, and fails for the
// others with an error that says why, writing nothing.
TEST_F(XdgAutostart, EnablingSucceedsExactlyWhereTheConsumersStartTheProgram) {
    const std::string generator = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";
    ASSERT_TRUE(fs::exists(generator)) << "install systemd (tools/install-deps.sh)";
    const struct {
        const char* folder;
        bool accepted;
    } cases[] = {
        {"plain", true},  {"My Apps", true}, {"two  spaces", true},  {"壁纸 程序", true}, {";&|<>*?#()~=,!{}[]^", true},
        {"100%u", false}, {"x%%y", false},   {"back\\slash", false}, {"it's", false},     {"say \"hi\"", false},
        {"$HOME", false}, {"`x`", false},
    };
    const std::string all_ok = "desktop-file-validate: ok\nglib: ok\nsystemd: ok\n";
    const fs::path record = config_.path() / "ran";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = home_.path() / c.folder;
        fs::create_directories(folder);
        const std::string program = (folder / "ombrel-wallpaper-client").string();
        testing::write_file(program,
                            "#!/bin/sh\nprintf '%s\\n' \"$0\" > " + testing::shell_quote(record.string()) + "\n");
        ::chmod(program.c_str(), 0755);
        const LaunchAtLogin launch = autostart_for(program);

        // The entry as the Exec rules write it, shown to the consumers.
        fs::create_directories(autostart_file().parent_path());
        testing::write_file(autostart_file(), autostart_entry_text(entry_for(program)).value());
        const Ran consumers =
            run(OMBREL_SYSTEM_PYTHON, {std::string(OMBREL_TEST_DESKTOP_DIR) + "/autostart_consumers.py",
                                       autostart_file().string(), program, record.string()});
        ASSERT_EQ(consumers.status, 0) << consumers.output;
        EXPECT_EQ(consumers.output == all_ok, c.accepted) << consumers.output;
        fs::remove(autostart_file());

        const Status enabled = launch.enable();
        EXPECT_EQ(enabled.ok(), c.accepted) << (enabled.ok() ? "" : enabled.error());
        if (c.accepted) {
            EXPECT_TRUE(launch.is_enabled().value());
            ASSERT_TRUE(launch.disable().ok());
        } else {
            EXPECT_EQ(enabled.error(),
                      "cannot start " + program +
                          " at login: desktops do not accept a program path with any of % \\ ' \" $ `");
            EXPECT_FALSE(fs::exists(autostart_file()));
            EXPECT_FALSE(launch.is_enabled().value());
        }
    }
}

TEST_F(XdgAutostart, TheFolderFollowsXdgConfigHomeOnlyWhenAbsolute) {
    const testing::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    ASSERT_TRUE(autostart_for("/bin/sh").enable().ok());
    EXPECT_TRUE(fs::exists(home_.path() / ".config/autostart/com.example.ombrel.test.desktop"));
    EXPECT_FALSE(fs::exists("relative"));
    {
        const testing::ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_TRUE(autostart_for("/bin/sh").is_enabled().value());
    }
    EXPECT_FALSE(fs::exists(autostart_file()));
}

TEST_F(XdgAutostart, EnabledMeansPresentNotHiddenAndNotSwitchedOff) {
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/bin/sh\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nHidden=true\nHidden=false\n", true},  // the last value counts
        {"[Desktop Entry]\n#Hidden=true\n", true},
        {"[Desktop Entry]\nHidden[de]=true\n", true},
        {"[Desktop Entry]\n[Desktop Action quit]\nHidden=true\n", true},  // another group's key
        {"", true},
    };
    fs::create_directories(autostart_file().parent_path());
    for (const auto& c : cases) {
        EXPECT_EQ(autostart_entry_enabled(c.text), c.enabled) << c.text;
        testing::write_file(autostart_file(), c.text);
        EXPECT_EQ(autostart_for("/bin/sh").is_enabled().value(), c.enabled) << c.text;
    }
}

// The entry as something other than a small regular file is not read: it
// answers at once with an error, as an unreadable entry does.
TEST_F(XdgAutostart, AnEntryThatIsNotASmallRegularFileIsNotRead) {
    testing::TempDir scratch;
    testing::write_file(scratch.path() / "small", "[Desktop Entry]\nHidden=true\n");
    testing::write_file(scratch.path() / "huge", "[Desktop Entry]\nHidden=true\n" + std::string(8 << 20, '#'));
    const struct {
        const char* kind;
        std::function<void(const fs::path&)> make;
        std::optional<std::string> error;  // nothing: read, and a hidden entry is off
    } cases[] = {
        {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "not a regular file"},
        {"directory", [](const fs::path& at) { fs::create_directory(at); }, "Is a directory"},
        {"8 MiB file", [&](const fs::path& at) { fs::create_symlink(scratch.path() / "huge", at); }, "File too large"},
        {"link to a small file", [&](const fs::path& at) { fs::create_symlink(scratch.path() / "small", at); },
         std::nullopt},
    };
    fs::create_directories(autostart_file().parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(autostart_file());
        c.make(autostart_file());
        // On a thread of its own, so a read that blocks fails the case instead of hanging the test.
        auto answer = std::make_shared<std::promise<Result<bool>>>();
        auto answered = answer->get_future();
        std::thread([answer] { answer->set_value(autostart_for("/bin/sh").is_enabled()); }).detach();
        ASSERT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "still reading";
        const Result<bool> enabled = answered.get();
        if (c.error) {
            ASSERT_FALSE(enabled.ok());
            EXPECT_EQ(enabled.error(), *c.error);
        } else {
            ASSERT_TRUE(enabled.ok()) << enabled.error();
            EXPECT_FALSE(enabled.value());
        }
    }
}

TEST_F(XdgAutostart, ErrorsLeaveNoFileBehind) {
    const struct {
        std::string program;
        std::string error;
    } cases[] = {
        {"/nonexistent/ombrel", "app path doesn't exist: /nonexistent/ombrel"},
        {".", "app path is not absolute: ."},
    };
    for (const auto& c : cases) {
        const Status done = autostart_for(c.program).enable();
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), c.error);
    }
    const fs::path odd = home_.path() / "bin\nnext";
    testing::write_file(odd, "");
    EXPECT_EQ(autostart_for(odd.string()).enable().error(), "cannot store U+000A in an autostart entry");

    static const LoginItemMethod methods[] = {xdg_autostart_login_item()};
    const LaunchAtLogin no_id(methods, LoginEntry{kName, "/bin/sh", {}, ""});
    EXPECT_EQ(no_id.enable().error(), "cannot name an autostart entry after the identifier \"\"");
    EXPECT_FALSE(fs::exists(config_.path() / "autostart"));
}

TEST(DesktopEntryExec, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(desktop_entry_exec({"/usr/bin/ombrel-wallpaper-client"}).value(), "/usr/bin/ombrel-wallpaper-client");
    EXPECT_EQ(desktop_entry_exec({"/opt/a b/c", "--flag", ""}).value(), "\"/opt/a b/c\" --flag \"\"");
    EXPECT_EQ(desktop_entry_exec({"/opt/100%/c"}).value(), "/opt/100%%/c");
    EXPECT_EQ(desktop_entry_exec({"/opt/a\\b"}).value(), "\"/opt/a\\\\\\\\b\"");  // four backslashes
    EXPECT_EQ(desktop_entry_exec({"/opt/$x"}).value(), "\"/opt/\\\\$x\"");
    EXPECT_EQ(desktop_entry_exec({"/opt/\xFF"}).error(),
              "cannot store text that is not valid UTF-8 in an autostart entry");
}

}  // namespace
}  // namespace ombrel::desktop
