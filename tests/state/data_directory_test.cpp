#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "state/data_directory.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;

class DataDirectory : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }
};

TEST(JoinPath, PutsExactlyOneSlashUnlessTheDirectoryIsEmpty) {
    EXPECT_EQ(join_path("/home/u", "x"), "/home/u/x");
    EXPECT_EQ(join_path("/home/u/", "x"), "/home/u/x");
    EXPECT_EQ(join_path("", "x"), "x");
    EXPECT_EQ(join_path("/", "x"), "/x");
}

TEST_F(DataDirectory, FirstCallCreatesAndLogsLaterCallsReuseSilently) {
    TempHome home;
    const std::string expected = home.path().string() + "/.ombrel-wallpaper-client";
    CapturedStderr captured;

    auto first = get_app_dir();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), expected);
    EXPECT_TRUE(fs::is_directory(expected));

    auto second = get_app_dir();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), expected);
    EXPECT_EQ(captured.text(), "INFO - Created app directory: " + expected + "\n");
}

TEST_F(DataDirectory, NewDirectoriesGetFullPermissionsBeforeTheUmask) {
    TempDir dir;
    ScopedEnv home("HOME", (dir.path() / "a" / "b").string());
    const mode_t saved = ::umask(0);
    auto result = get_app_dir();
    ::umask(saved);
    ASSERT_TRUE(result.ok()) << result.error();
    for (const fs::path& p : {dir.path() / "a", dir.path() / "a" / "b", fs::path(result.value())}) {
        struct stat info {};
        ASSERT_EQ(::stat(p.c_str(), &info), 0) << p;
        EXPECT_EQ(info.st_mode & 07777, 0777u) << p;
    }
}

TEST_F(DataDirectory, HomeEndingInSlashGetsNoSecondSlash) {
    TempDir dir;
    ScopedEnv home("HOME", dir.path().string() + "/");
    auto result = get_app_dir();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), dir.path().string() + "/.ombrel-wallpaper-client");
}

TEST_F(DataDirectory, EmptyHomeIsRelativeToTheWorkingDirectory) {
    TempDir dir;
    ScopedEnv home("HOME", std::string());
    const fs::path saved_cwd = fs::current_path();
    fs::current_path(dir.path());
    CapturedStderr captured;
    auto result = get_app_dir();
    fs::current_path(saved_cwd);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), ".ombrel-wallpaper-client");
    EXPECT_TRUE(fs::is_directory(dir.path() / ".ombrel-wallpaper-client"));
    EXPECT_EQ(captured.text(), "INFO - Created app directory: .ombrel-wallpaper-client\n");
}

TEST_F(DataDirectory, HomeProblemsAreReportedWithTheirOwnTexts) {
    {
        ScopedEnv home("HOME", std::nullopt);
        auto result = get_app_dir();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "environment variable not found");
    }
    {
        ScopedEnv home("HOME", std::string("/tmp/f\x80"));
        auto result = get_app_dir();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "environment variable was not valid unicode: \"/tmp/f\\x80\"");
        EXPECT_FALSE(fs::exists(std::string("/tmp/f\x80")));
    }
}

TEST_F(DataDirectory, AnyExistingEntryIsTakenAsTheDirectory) {
    TempHome home;
    testing::write_file(home.data_dir(), "not a directory");
    CapturedStderr captured;
    auto result = get_app_dir();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), home.data_dir().string());
    EXPECT_EQ(captured.text(), "");
}

TEST_F(DataDirectory, CreationFailureGivesTheSystemMessage) {
    TempDir dir;
    testing::write_file(dir.path() / "file", "x");
    ScopedEnv home("HOME", (dir.path() / "file" / "home").string());
    CapturedStderr captured;
    auto result = get_app_dir();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Not a directory");
    EXPECT_EQ(captured.text(), "");
}

TEST_F(DataDirectory, ReadOnlyHomeGivesThePermissionMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempHome home;
    fs::permissions(home.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto result = get_app_dir();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Permission denied");
}

}  // namespace
}  // namespace ombrel
