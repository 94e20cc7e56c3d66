// The Linux edition's 开机自启动 command, run by the program itself from a
// folder whose path the autostart readers cannot take: the command fails with
// an ERROR line and the menu shows no mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/client_process.h"
#include "tests/support/test_env.h"

namespace ombrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEntry = "com.tarnwick.ombrel.app.desktop";

TEST(AutostartMenu, AProgramPathTheReadersRefuseFailsWithAnErrorAndNoMark) {
    const struct {
        const char* folder;
        bool accepted;
    } cases[] = {
        {"壁纸 apps", true},  // the control: the same program from a folder they take
        {"100%u", false},
        {"x%%y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir home;
        TempDir install;
        const fs::path program = install.path() / c.folder / "ombrel-wallpaper-client";
        fs::create_directories(program.parent_path());
        fs::copy_file(OMBREL_LINUX_CLIENT_EXE, program);

        ClientOptions options;
        options.executable = program.string();
        options.args = {"--console"};
        options.home = home.path().string();
        ClientProcess client(options);
        ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
        ASSERT_TRUE(client.send_line("autostart"));

        const fs::path entry = home.path() / ".config" / "autostart" / kEntry;
        if (c.accepted) {
            const auto marked = client.wait_for_menu(2);
            ASSERT_TRUE(marked) << client.stderr_text();
            EXPECT_EQ((*marked)[3], (PrintedItem{"autostart", "开机自启动 ✓", true}));
            EXPECT_TRUE(client.wait_for_stderr_prefix("INFO - Autostart enabled")) << client.stderr_text();
            EXPECT_TRUE(fs::exists(entry));
        } else {
            const auto error = client.wait_for_stderr_prefix("ERROR - ");
            ASSERT_TRUE(error) << client.stderr_text();
            EXPECT_EQ(*error, "ERROR - Failed to toggle autostart: cannot start " + program.string() +
                                  " at login: desktops do not accept a program path with any of % \\ ' \" $ `");
            EXPECT_FALSE(fs::exists(entry));
        }
        ASSERT_TRUE(client.send_line("quit"));
        const auto exit = client.wait_for_exit();
        ASSERT_TRUE(exit);
        EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
        // Only a successful toggle rebuilds the menu.
        EXPECT_EQ(client.menus().size(), c.accepted ? 2u : 1u) << client.stderr_text();
    }
}

}  // namespace
}  // namespace ombrel::testing
