#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

using RestoreTest = ClientFixture;

TEST_F(RestoreTest, SavedFeedIsDownloadedAgainAndSetOnceAtStart) {
    start_service();
    save_mode("global");
    // A stale picture under today's name must not stop the forced restore.
    write_file(data_dir() / kGlobal.file_name, "stale");

    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: global")) << client.stderr_text();
    const auto menu = client.wait_for_menu(1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(marked_ids(*menu), std::vector<std::string>{kGlobal.id});

    EXPECT_EQ(lines_starting_with(client, {"INFO - Loaded config", "INFO - Downloaded", "INFO - Wallpaper",
                                           "INFO - Restored", "ERROR", "WARN"}),
              (std::vector<std::string>{
                  "INFO - Loaded config: refresh_mode = global", "INFO - Downloaded wallpaper: " + kGlobal.file_name,
                  "INFO - Wallpaper set successfully on macOS", "INFO - Restored refresh mode: global"}));
    EXPECT_EQ(read_file(data_dir() / kGlobal.file_name), kGlobal.picture);
    EXPECT_EQ(service().requests_for(kGlobal.service_path).size(), 1u);
    EXPECT_EQ(service().requests_for(picture_path_on_service(kGlobal)).size(), 1u);
    EXPECT_TRUE(service().requests_for(kChina.service_path).empty());
    EXPECT_EQ(osascript_calls(),
              (std::vector<std::vector<std::string>>{{"-e", osascript_script_for(data_dir() / kGlobal.file_name)}}));

    quit_with_status_zero(client);
}

TEST_F(RestoreTest, FailedRestoreIsLoggedAndTheFeedStaysSelected) {
    struct Case {
        const char* name;
        bool service_up;  // true: the service answers 500 with a body that is not a record
    };
    for (const Case c : {Case{"service answers garbage", true}, Case{"no service", false}}) {
        SCOPED_TRACE(c.name);
        if (c.service_up) {
            start_service();
            service().set_route(kChina.service_path, {{"status", 500}, {"body", "<html>oops</html>"}});
        }
        save_mode("china");

        ClientProcess client(options());
        ASSERT_TRUE(client.wait_for_stderr_prefix("INFO - Restored refresh mode: china")) << client.stderr_text();
        const auto lines = lines_starting_with(client, {"INFO - Loaded config", "INFO - Downloaded", "INFO - Wallpaper",
                                                        "INFO - Restored", "ERROR", "WARN"});
        ASSERT_EQ(lines.size(), 3u) << client.stderr_text();
        EXPECT_EQ(lines[0], "INFO - Loaded config: refresh_mode = china");
        EXPECT_TRUE(starts_with(lines[1], "ERROR - Failed to restore wallpaper on startup: ")) << lines[1];
        EXPECT_GT(lines[1].size(), std::string("ERROR - Failed to restore wallpaper on startup: ").size());
        EXPECT_EQ(lines[2], "INFO - Restored refresh mode: china");

        const auto menu = client.wait_for_menu(1);
        ASSERT_TRUE(menu);
        EXPECT_EQ(marked_ids(*menu), std::vector<std::string>{kChina.id});
        EXPECT_TRUE(osascript_calls().empty());
        EXPECT_FALSE(std::filesystem::exists(data_dir() / kChina.file_name));
        if (c.service_up) {
            EXPECT_EQ(service().requests_for(kChina.service_path).size(), 1u);
            EXPECT_TRUE(service().requests_for(picture_path_on_service(kChina)).empty());
        }
        quit_with_status_zero(client);
        stop_service();
    }
}

}  // namespace
}  // namespace ombrel::testing
