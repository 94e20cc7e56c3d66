// Commands run on a thread of their own, one at a time: what an impatient user or
// a slow network does to them.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The main thread, the feed owner's thread, the watch of wake and network events, and a lane's
// thread while it has work; ThreadSanitizer's runtime may add one of its own.
#if defined(__SANITIZE_THREAD__)
constexpr int kSteadyThreads = 5;
#else
constexpr int kSteadyThreads = 4;
#endif

class CommandThreadTest : public ClientFixture {
protected:
    bool partial_picture_exists() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(data_dir(), error))
            if (starts_with(entry.path().filename().string(), ".ombrel-download-")) return true;
        return false;
    }
};

// Four hundred feed clicks, as fast as they come: each new choice cancels the
// one before, and every choice, update and cycle runs on the feed owner's one thread, so the
// program never holds more than its main thread, that thread and the events watch (and a
// lane's thread); the last choice wins.
TEST_F(CommandThreadTest, HundredsOfFeedClicksLeaveAtMostThreeThreadsAndTheLastChoiceWins) {
    start_service();
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    int most_threads = 0;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(client.send_line(i % 2 == 0 ? kChina.id : kGlobal.id));
        if (i % 20 == 0) most_threads = std::max(most_threads, thread_count_within(kSteadyThreads, 2s, client.pid()));
    }
    wait_until_handled(client);
    most_threads = std::max(most_threads, thread_count_within(kSteadyThreads, 2s, client.pid()));
    EXPECT_LE(most_threads, kSteadyThreads);
    const int settled = thread_count_within(kSteadyThreads, 2s, client.pid());
    EXPECT_GE(settled, 3) << "main, the feed's owner (the Global feed is on), the events watch";
    EXPECT_LE(settled, kSteadyThreads);
    EXPECT_EQ(read_file(data_dir() / "config.json"), config_text(kGlobal.text));
    const auto calls = osascript_calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (std::vector<std::string>{"-e", osascript_script_for(data_dir() / kGlobal.file_name)}));
    quit_with_status_zero(client);
}

// A picture that trickles in is given up as soon as another feed is chosen: its
// temporary file goes, the first command reports the cancellation, the second
// sets its own picture.
TEST_F(CommandThreadTest, ANewFeedChoiceCancelsTheDownloadStillRunningForTheLastOne) {
    start_service();
    service().set_route(picture_path_on_service(kChina), {{"body_size", 4096}, {"picture", "png"}, {"drip", 0.01}});
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    ASSERT_TRUE(client.send_line(kChina.id));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!partial_picture_exists() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(partial_picture_exists()) << "the China picture is being written";

    const auto chosen = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.send_line(kGlobal.id));
    ASSERT_TRUE(client.wait_for_stderr_line([](const std::string& line) {
        return line == kChina.failure_log + "cancelled: another feed was chosen";
    })) << client.stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - chosen, 3s);
    wait_until_handled(client);
    EXPECT_FALSE(partial_picture_exists());
    EXPECT_FALSE(fs::exists(data_dir() / kChina.file_name));
    EXPECT_EQ(read_file(data_dir() / kGlobal.file_name), kGlobal.picture);
    EXPECT_EQ(read_file(data_dir() / "config.json"), config_text(kGlobal.text));
    ASSERT_EQ(osascript_calls().size(), 1u);
    quit_with_status_zero(client);
}

// Scripted input stays a sequence: quit ends the program after the commands
// before it, not in the middle of them.
TEST_F(CommandThreadTest, ConsoleQuitWaitsForTheCommandsBeforeIt) {
    start_service();
    service().set_route(picture_path_on_service(kChina), {{"body_hex", hex_of(kChina.picture)}, {"delay", 1.0}});
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    ASSERT_TRUE(client.send_line(kChina.id));
    ASSERT_TRUE(client.send_line("quit"));
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    EXPECT_EQ(read_file(data_dir() / kChina.file_name), kChina.picture);
    EXPECT_EQ(osascript_calls().size(), 1u);
}

// Click timing: a command that downloads nothing never waits for one that does,
// and a flood of feed clicks leaves no backlog behind it.
class ClickTimingTest : public CommandThreadTest {
protected:
    // Starts a China picture that trickles in for about forty seconds, and waits until it is being written.
    void start_trickling_choice(ClientProcess& client) {
        service().set_route(picture_path_on_service(kChina), {{"body_size", 4096}, {"picture", "png"}, {"drip", 0.01}});
        ASSERT_TRUE(client.send_line(kChina.id));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!partial_picture_exists() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(partial_picture_exists()) << "the China picture is being written";
    }

    static bool china_downloaded(const ClientProcess& client) {
        for (const auto& line : client.stderr_lines())
            if (line == "INFO - Downloaded wallpaper: " + kChina.file_name) return true;
        return false;
    }

    // Waits until the last menu shown marks exactly `ids`.
    static bool wait_for_marks(const ClientProcess& client, const std::vector<std::string>& ids) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            const auto menus = client.menus();
            if (!menus.empty() && marked_ids(menus.back()) == ids) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
    }
};

TEST_F(ClickTimingTest, AutostartTakesEffectWhileAPictureTricklesInAfterAnyFloodOfFeedClicks) {
    struct Case {
        const char* name;
        int flood;  // feed clicks sent just before 开机自启动
    };
    start_service();
    for (const Case& c : {Case{"no flood", 0}, Case{"after 3000 feed clicks", 3000}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home() / "Library");
        fs::create_directories(home() / "Library");
        save_mode("none");
        ClientProcess client(options());
        ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
        start_trickling_choice(client);
        // Each pair of clicks ends with China chosen again, so its trickling download is the one that runs last.
        for (int i = 0; i < c.flood; ++i) ASSERT_TRUE(client.send_line(i % 2 == 0 ? kGlobal.id : kChina.id));
        ASSERT_TRUE(client.send_line("autostart"));
        ASSERT_TRUE(
            client.wait_for_stderr_line([](const std::string& l) { return l == "INFO - Autostart enabled"; }, 30s))
            << client.stderr_text();
        EXPECT_FALSE(china_downloaded(client)) << "开机自启动 waited for the download";
        EXPECT_TRUE(wait_for_marks(client, {"daily_china", "autostart"})) << client.stderr_text();
        EXPECT_FALSE(china_downloaded(client)) << "the menu waited for the download";
        // Waiting feed clicks collapse to the newest: far fewer saves than clicks, the last choice saved.
        std::size_t saves = 0;
        for (const auto& line : client.stderr_lines())
            if (starts_with(line, "INFO - Saved config: refresh_mode = ")) ++saves;
        EXPECT_LE(saves, 1u + static_cast<std::size_t>(std::min(c.flood, 100))) << "one save per click that ran";
        client.send_signal(SIGTERM);
        ASSERT_TRUE(client.wait_for_exit());
        EXPECT_EQ(read_file(data_dir() / "config.json"), config_text(kChina.text));
    }
}

}  // namespace
}  // namespace ombrel::testing
