#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/client_process.h"
#include "tests/support/test_env.h"
#include "tray_app/menu_items.h"
#include "tray_app/tray_menu.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// The ids the menu's table lists, in its order.
std::vector<std::string> menu_ids() {
    std::vector<std::string> ids;
    for (const MenuItemRow& item : menu_items()) ids.emplace_back(item.id);
    return ids;
}

std::vector<std::string> ids_of(const PrintedMenu& menu) {
    std::vector<std::string> ids;
    for (const auto& item : menu) ids.push_back(item.id);
    return ids;
}

// The menu the console prints for the table's items in that state.
PrintedMenu printed_menu(RefreshMode mode, bool autostart) {
    PrintedMenu menu;
    for (const auto& item : build_tray_menu(mode, autostart)) menu.push_back({item.id, item.label, item.enabled});
    return menu;
}

bool marked(const PrintedItem& item) {
    const std::string mark = " \u2713";
    return item.label.size() >= mark.size() &&
           item.label.compare(item.label.size() - mark.size(), mark.size(), mark) == 0;
}

// A client with its own HOME and a PATH of one empty directory: no desktop setter or
// launcher of the machine can run by accident.
class StartupTest : public ::testing::Test {
protected:
    ClientOptions options(std::optional<std::string> home) const {
        ClientOptions opts;
        opts.executable = OMBREL_CLIENT_EXE;
        opts.home = std::move(home);
        opts.path = empty_bin_.path().string();
        return opts;
    }
    std::string home() const { return home_.path().string(); }

    TempDir home_;
    TempDir empty_bin_;
};

TEST_F(StartupTest, FirstStartCreatesTheDataDirectoryAndIdentityAndShowsTheMenu) {
    ClientProcess client(options(home()));
    const auto menu = client.wait_for_menu(1);
    ASSERT_TRUE(menu) << client.stderr_text();
    ASSERT_TRUE(client.send_line("quit"));
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);

    const auto lines = client.stderr_lines();
    ASSERT_GE(lines.size(), 3u) << client.stderr_text();
    EXPECT_EQ(lines[0], "INFO - Created app directory: " + home() + "/.ombrel-wallpaper-client");
    const std::regex created(
        "INFO - Created new UUID: ([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[1], match, created)) << lines[1];
    const std::string uuid = match[1];
    EXPECT_EQ(lines[2], "INFO - Using device UUID: " + uuid);
    EXPECT_EQ(read_file(home_.path() / ".ombrel-wallpaper-client" / "device_uuid.txt"), uuid);

    // No saved feed: nothing loaded, restored or marked.
    EXPECT_EQ(client.stderr_text().find("Loaded config"), std::string::npos);
    EXPECT_EQ(client.stderr_text().find("Restored refresh mode"), std::string::npos);
    EXPECT_EQ(ids_of(*menu), menu_ids());
    EXPECT_EQ(*menu, printed_menu(RefreshMode::none, false));
    EXPECT_FALSE(marked((*menu)[0]));
    EXPECT_FALSE(marked((*menu)[1]));
    EXPECT_FALSE((*menu)[2].enabled);
}

TEST_F(StartupTest, SecondStartReusesTheIdentityWithoutCreatingAnything) {
    const auto data_dir = home_.path() / ".ombrel-wallpaper-client";
    std::filesystem::create_directories(data_dir);
    write_file(data_dir / "device_uuid.txt", "  kept-identity\n");
    ClientProcess client(options(home()));
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    ASSERT_TRUE(client.send_line("quit"));
    ASSERT_TRUE(client.wait_for_exit());
    const auto lines = client.stderr_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "INFO - Using device UUID: kept-identity");
    EXPECT_EQ(client.stderr_text().find("Created"), std::string::npos);
}

TEST_F(StartupTest, WithoutHomeTheIdentityFailsButTheMenuStillAppears) {
    ClientProcess client(options(std::nullopt));
    const auto menu = client.wait_for_menu(1);
    ASSERT_TRUE(menu) << client.stderr_text();
    ASSERT_TRUE(client.send_line("quit"));
    ASSERT_TRUE(client.wait_for_exit());
    // Without a data directory there is no single-instance lock either: one warning, and it runs.
    // What the events watch says it leaves out depends on the machine's buses.
    std::vector<std::string> lines;
    for (const auto& line : client.stderr_lines())
        if (!line.starts_with("INFO - Not watching for ")) lines.push_back(line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "WARN - Cannot take the single-instance lock, so a second instance may start: environment variable "
                  "not found",
                  "ERROR - Failed to initialize UUID: environment variable not found"}));
    EXPECT_EQ(ids_of(*menu), menu_ids());
    EXPECT_FALSE(marked((*menu)[0]) || marked((*menu)[1]));
}

TEST_F(StartupTest, OneCopyPerHomeASecondSaysSoAndEndsWithZeroWithoutTouchingAnything) {
    ClientProcess first(options(home()));
    ASSERT_TRUE(first.wait_for_menu(1)) << first.stderr_text();
    const auto identity = read_file(home_.path() / ".ombrel-wallpaper-client" / "device_uuid.txt");

    ClientProcess second(options(home()));
    const auto exit = second.wait_for_exit();
    ASSERT_TRUE(exit) << "the second copy keeps running";
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    EXPECT_EQ(second.stderr_lines(), std::vector<std::string>{"INFO - Ombrel Wallpaper is already running"});
    EXPECT_TRUE(second.menus().empty());

    // The first runs on, and once it has ended the lock is free for the next copy.
    ASSERT_TRUE(first.send_line("quit"));
    ASSERT_TRUE(first.wait_for_exit());
    ClientProcess third(options(home()));
    ASSERT_TRUE(third.wait_for_menu(1)) << third.stderr_text();
    ASSERT_TRUE(third.wait_for_stderr_prefix("INFO - Using device UUID: ")) << third.stderr_text();
    // What the events watch says it leaves out depends on the machine's buses, and comes from its own thread.
    std::vector<std::string> third_lines;
    for (const auto& line : third.stderr_lines())
        if (!line.starts_with("INFO - Not watching for ")) third_lines.push_back(line);
    EXPECT_EQ(third_lines, std::vector<std::string>{"INFO - Using device UUID: " + identity});
    third.send_signal(SIGKILL);
    ASSERT_TRUE(third.wait_for_exit());

    // A copy killed outright leaves its lock file behind; it never keeps the next copy from starting.
    ASSERT_TRUE(std::filesystem::exists(home_.path() / ".ombrel-wallpaper-client" / "instance.lock"));
    ClientProcess fourth(options(home()));
    ASSERT_TRUE(fourth.wait_for_menu(1)) << fourth.stderr_text();
    EXPECT_EQ(fourth.stderr_text().find("already running"), std::string::npos) << fourth.stderr_text();
    ASSERT_TRUE(fourth.send_line("quit"));
    ASSERT_TRUE(fourth.wait_for_exit());
}

// A FIFO where the lock file belongs is not waited on: the copy starts, unguarded, and says so once.
TEST_F(StartupTest, AFifoAtTheLockFileNeitherHoldsTheStartNorBlocksIt) {
    const auto lock = home_.path() / ".ombrel-wallpaper-client" / "instance.lock";
    std::filesystem::create_directories(lock.parent_path());
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    ClientProcess client(options(home()));
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    ASSERT_TRUE(client.send_line("quit"));
    ASSERT_TRUE(client.wait_for_exit());
    const auto lines = client.stderr_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "WARN - Cannot take the single-instance lock " + lock.string() +
                            ", so a second instance may start: not a regular file");
}

TEST_F(StartupTest, StopSignalsEndWithStatusZero) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ClientProcess client(options(home()));
        ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
        client.send_signal(signal);
        const auto exit = client.wait_for_exit();
        ASSERT_TRUE(exit) << "signal " << signal;
        EXPECT_TRUE(exit->exited && exit->code == 0) << "signal " << signal << ": " << describe(*exit);
    }
}

TEST_F(StartupTest, EndOfInputKeepsItRunning) {
    ClientProcess client(options(home()));
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    client.close_stdin();
    EXPECT_TRUE(client.still_running_after(700ms));
    client.send_signal(SIGTERM);
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
}

TEST_F(StartupTest, ClosedOrBrokenOutputStreamsDoNotKillIt) {
    struct Case {
        const char* name;
        StreamMode out;
        StreamMode err;
    };
    for (const Case c : {Case{"both closed", StreamMode::closed, StreamMode::closed},
                         Case{"both broken", StreamMode::broken_pipe, StreamMode::broken_pipe},
                         Case{"stdout closed", StreamMode::closed, StreamMode::pipe}}) {
        TempDir home;
        auto opts = options(home.path().string());
        opts.stdout_mode = c.out;
        opts.stderr_mode = c.err;
        ClientProcess client(opts);
        // It got as far as the identity, and it still takes commands.
        const auto uuid_file = home.path() / ".ombrel-wallpaper-client" / "device_uuid.txt";
        for (int i = 0; i < 200 && !std::filesystem::exists(uuid_file); ++i) std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(std::filesystem::exists(uuid_file)) << c.name;
        EXPECT_TRUE(client.still_running_after(300ms)) << c.name;
        ASSERT_TRUE(client.send_line("quit")) << c.name;
        const auto exit = client.wait_for_exit();
        ASSERT_TRUE(exit) << c.name;
        EXPECT_TRUE(exit->exited && exit->code == 0) << c.name << ": " << describe(*exit);
    }
}

TEST_F(StartupTest, ClosedStandardInputIsLikeEndOfInput) {
    auto opts = options(home());
    opts.stdin_mode = StreamMode::closed;
    ClientProcess client(opts);
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    EXPECT_TRUE(client.still_running_after(500ms));
    client.send_signal(SIGTERM);
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
}

TEST_F(StartupTest, SavedFeedIsRestoredEvenWhenTheUpdateFailsAndQuitStillEndsWithZero) {
    // PATH holds no desktop setter, so the restore fails whether or not a test service answers.
    const auto data_dir = home_.path() / ".ombrel-wallpaper-client";
    std::filesystem::create_directories(data_dir);
    write_file(data_dir / "config.json", "{\n  \"refresh_mode\": \"china\"\n}");
    ClientProcess client(options(home()));
    const auto menu = client.wait_for_menu(1);
    ASSERT_TRUE(menu) << client.stderr_text();
    EXPECT_TRUE(marked((*menu)[0]));
    EXPECT_FALSE(marked((*menu)[1]));

    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: china")) << client.stderr_text();
    const auto lines = client.stderr_lines();
    std::vector<std::string> order;
    for (const auto& line : lines) {
        if (line.rfind("INFO - Loaded config: refresh_mode = china", 0) == 0) order.push_back("loaded");
        if (line.rfind("ERROR - Failed to restore wallpaper on startup: ", 0) == 0) order.push_back("failed");
        if (line.rfind("INFO - Restored refresh mode: china", 0) == 0) order.push_back("restored");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "failed", "restored"})) << client.stderr_text();

    // The worker sleeps its 600 s; Quit does not wait for it.
    ASSERT_TRUE(client.send_line("quit"));
    const auto exit = client.wait_for_exit(5s);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
}

}  // namespace
}  // namespace ombrel::testing
