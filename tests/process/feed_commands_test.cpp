#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

const std::vector<std::string> kNoMarks;

class FeedCommandTest : public ClientFixture, public ::testing::WithParamInterface<const Feed*> {
protected:
    const Feed& feed() const { return *GetParam(); }
    const Feed& other() const { return GetParam() == &kChina ? kGlobal : kChina; }
};

TEST_P(FeedCommandTest, ChoosingAFeedSetsItsPictureAndChoosingItAgainTurnsRefreshOff) {
    start_service();
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();

    ASSERT_TRUE(client.send_line(feed().id));
    const auto chosen = client.wait_for_menu(2);
    ASSERT_TRUE(chosen) << client.stderr_text();
    EXPECT_EQ(marked_ids(*chosen), std::vector<std::string>{feed().id});
    wait_until_handled(client);

    EXPECT_EQ(lines_starting_with(client, {"INFO - Saved config", "INFO - Downloaded", "INFO - Wallpaper", "ERROR"}),
              (std::vector<std::string>{"INFO - Saved config: refresh_mode = " + feed().text,
                                        "INFO - Downloaded wallpaper: " + feed().file_name,
                                        "INFO - Wallpaper set successfully on macOS"}));
    const std::string saved = read_file(data_dir() / "config.json");
    EXPECT_EQ(saved, config_text(feed().text));
    EXPECT_EQ(saved.size(), feed().mode == RefreshMode::china ? 29u : 30u);
    EXPECT_EQ(read_file(data_dir() / feed().file_name), feed().picture);
    EXPECT_EQ(osascript_calls(),
              (std::vector<std::vector<std::string>>{{"-e", osascript_script_for(data_dir() / feed().file_name)}}));
    EXPECT_EQ(service().requests_for(feed().service_path).size(), 1u);
    EXPECT_TRUE(service().requests_for(other().service_path).empty());

    // The same feed again: saved as "none", marks gone, nothing asked or set.
    const auto requests_before = service().requests().size();
    ASSERT_TRUE(client.send_line(feed().id));
    const auto cleared = client.wait_for_menu(3);
    ASSERT_TRUE(cleared) << client.stderr_text();
    EXPECT_EQ(marked_ids(*cleared), kNoMarks);
    wait_until_handled(client);

    EXPECT_EQ(read_file(data_dir() / "config.json"), config_text("none"));
    EXPECT_EQ(lines_starting_with(client, {"INFO - Saved config", "INFO - Downloaded", "ERROR"}).back(),
              "INFO - Saved config: refresh_mode = none");
    EXPECT_EQ(lines_starting_with(client, {"INFO - Downloaded"}).size(), 1u);
    EXPECT_EQ(service().requests().size(), requests_before);
    EXPECT_EQ(osascript_calls().size(), 1u);

    quit_with_status_zero(client);
}

TEST_P(FeedCommandTest, FailingServiceKeepsTheChosenFeedSelectedAndSaved) {
    start_service();
    service().set_route(feed().service_path, {{"status", 500}, {"body", "Internal Server Error"}});
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();

    ASSERT_TRUE(client.send_line(feed().id));
    const auto chosen = client.wait_for_menu(2);
    ASSERT_TRUE(chosen) << client.stderr_text();
    EXPECT_EQ(marked_ids(*chosen), std::vector<std::string>{feed().id});
    wait_until_handled(client);

    const auto errors = lines_starting_with(client, {"ERROR"});
    ASSERT_EQ(errors.size(), 1u) << client.stderr_text();
    EXPECT_TRUE(starts_with(errors[0], feed().failure_log)) << errors[0];
    EXPECT_GT(errors[0].size(), feed().failure_log.size()) << "the update's error text is missing";
    EXPECT_EQ(read_file(data_dir() / "config.json"), config_text(feed().text));
    EXPECT_TRUE(osascript_calls().empty());
    EXPECT_TRUE(service().requests_for(picture_path_on_service(feed())).empty());

    // The failed feed is the selected one, so choosing it again turns refresh off.
    ASSERT_TRUE(client.send_line(feed().id));
    const auto cleared = client.wait_for_menu(3);
    ASSERT_TRUE(cleared) << client.stderr_text();
    EXPECT_EQ(marked_ids(*cleared), kNoMarks);
    wait_until_handled(client);
    EXPECT_EQ(read_file(data_dir() / "config.json"), config_text("none"));
    EXPECT_EQ(service().requests_for(feed().service_path).size(), 1u);

    quit_with_status_zero(client);
}

INSTANTIATE_TEST_SUITE_P(Feeds, FeedCommandTest, ::testing::Values(&kChina, &kGlobal),
                         [](const auto& info) { return info.param->text; });

using FeedSwitchTest = ClientFixture;

TEST_F(FeedSwitchTest, SwitchingFeedsAsksTheOtherPathAndMovesTheMark) {
    start_service();
    save_mode("china");
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: china")) << client.stderr_text();

    struct Step {
        const Feed& feed;
        std::size_t menu;
    };
    for (const Step step : {Step{kGlobal, 2}, Step{kChina, 3}}) {
        SCOPED_TRACE(step.feed.text);
        const auto asked_before = service().requests_for(step.feed.service_path).size();
        ASSERT_TRUE(client.send_line(step.feed.id));
        const auto menu = client.wait_for_menu(step.menu);
        ASSERT_TRUE(menu) << client.stderr_text();
        EXPECT_EQ(marked_ids(*menu), std::vector<std::string>{step.feed.id});
        wait_until_handled(client);

        EXPECT_EQ(read_file(data_dir() / "config.json"), config_text(step.feed.text));
        EXPECT_EQ(service().requests_for(step.feed.service_path).size(), asked_before + 1);
        const auto calls = osascript_calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(),
                  (std::vector<std::string>{"-e", osascript_script_for(data_dir() / step.feed.file_name)}));
    }
    // Restore, then one set per switch.
    EXPECT_EQ(osascript_calls().size(), 3u);
    EXPECT_TRUE(lines_starting_with(client, {"ERROR"}).empty()) << client.stderr_text();

    quit_with_status_zero(client);
}

using LeftoverSweepTest = ClientFixture;

// The id of a process that has ended and been reaped.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(LeftoverSweepTest, TheFirstUpdateRemovesTemporaryFilesOfKilledWritersOnly) {
    start_service();
    std::filesystem::create_directories(data_dir());
    const std::string dead = std::to_string(ended_process());
    const std::string alive = std::to_string(::getpid());
    const std::set<std::string> leftovers = {".ombrel-download-" + dead + "-0", ".config.json.tmp-" + dead + "-1",
                                             ".device_uuid.txt.tmp-" + dead + "-2"};
    const std::set<std::string> in_use = {".ombrel-download-" + alive + "-0", ".config.json.tmp-" + alive + "-1"};
    for (const auto& name : leftovers) write_file(data_dir() / name, "partial");
    // Writers under way hold their files' locks; this test plays them.
    std::vector<int> writers;
    for (const auto& name : in_use) {
        write_file(data_dir() / name, "being written");
        writers.push_back(::open((data_dir() / name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(writers.back(), LOCK_EX | LOCK_NB), 0);
    }
    auto dot_names = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(data_dir()))
            if (starts_with(entry.path().filename().string(), ".")) names.insert(entry.path().filename().string());
        return names;
    };
    std::set<std::string> all = leftovers;
    all.insert(in_use.begin(), in_use.end());

    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    wait_until_handled(client);
    EXPECT_EQ(dot_names(), all) << "nothing is swept before the first update";

    ASSERT_TRUE(client.send_line(kGlobal.id));
    wait_until_handled(client);
    EXPECT_EQ(dot_names(), in_use);
    EXPECT_TRUE(lines_starting_with(client, {"ERROR"}).empty()) << client.stderr_text();

    // Only the first update sweeps.
    const std::string later = ".ombrel-download-" + dead + "-9";
    write_file(data_dir() / later, "partial");
    ASSERT_TRUE(client.send_line(kChina.id));
    wait_until_handled(client);
    EXPECT_TRUE(std::filesystem::exists(data_dir() / later));

    quit_with_status_zero(client);
    for (const int fd : writers) ::close(fd);
}

}  // namespace
}  // namespace ombrel::testing
