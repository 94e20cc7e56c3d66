/*
 * Checks how the data directory is derived from HOME and created on first use. HOME must be
 * absolute and valid UTF-8 before anything is made on disk; then a fixed name is joined to it,
 * missing directories are created and one log line is written. Failures come back to the caller as
 * error texts. The home lookup for launch at login is tested here too, and it treats a bad HOME
 * differently: it falls back to the user database.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/host_system.h"
#include "state/data_directory.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;

class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }
};

// An empty directory gives the bare name, since a slash would turn it into a path from the root.
TEST(JoinPath, PutsExactlyOneSlashUnlessTheDirectoryIsEmpty) {
    EXPECT_EQ(join_path("/home/u", "x"), "/home/u/x");
    EXPECT_EQ(join_path("/home/u/", "x"), "/home/u/x");
    EXPECT_EQ(join_path("", "x"), "x");
    EXPECT_EQ(join_path("/", "x"), "/x");
}

TEST_F(DataDirectoryTest, FirstCallCreatesAndLogsLaterCallsReuseSilently) {
    TempHome home;
    const std::string expected = home.path().string() + "/.ombrel-wallpaper-client";
    // One capture spans both calls, so its single line shows that the second call logged nothing.
    CapturedStderr captured;

    auto first = get_app_dir(DataDirectory::in_home());
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), expected);
    EXPECT_TRUE(fs::is_directory(expected));

    auto second = get_app_dir(DataDirectory::in_home());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), expected);
    EXPECT_EQ(captured.text(), "INFO - Created app directory: " + expected + "\n");
}

TEST_F(DataDirectoryTest, NewDirectoriesGetFullPermissionsBeforeTheUmask) {
    TempDir dir;
    // Neither a nor a/b exists yet, so the call must create three levels, and umask 0 lets the
    // full 0777 show on each.
    ScopedEnv home("HOME", (dir.path() / "a" / "b").string());
    const mode_t saved = ::umask(0);
    auto result = get_app_dir(DataDirectory::in_home());
    ::umask(saved);
    ASSERT_TRUE(result.ok()) << result.error();
    for (const fs::path& p : {dir.path() / "a", dir.path() / "a" / "b", fs::path(result.value())}) {
        struct stat info {};
        ASSERT_EQ(::stat(p.c_str(), &info), 0) << p;
        EXPECT_EQ(info.st_mode & 07777, 0777u) << p;
    }
}

TEST_F(DataDirectoryTest, HomeEndingInSlashGetsNoSecondSlash) {
    TempDir dir;
    ScopedEnv home("HOME", dir.path().string() + "/");
    auto result = get_app_dir(DataDirectory::in_home());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), dir.path().string() + "/.ombrel-wallpaper-client");
}

// A HOME that is empty or relative names no home: the directory would land wherever the
// program was started, and file URIs of its pictures on a host of the first name.
TEST_F(DataDirectoryTest, HomeProblemsAreReportedWithTheirOwnTexts) {
    TempDir dir;
    const fs::path saved_cwd = fs::current_path();
    // A directory made from a relative HOME would land in the working directory, so the test moves
    // to an empty one and checks it at the end. The old one is restored before the temporary
    // directory goes out of scope.
    fs::current_path(dir.path());
    // The tilde is not expanded, so ~/home counts as relative. All five values give the same text
    // as an unset variable.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("rel/home"),
          std::optional<std::string>("./home"), std::optional<std::string>("~/home")}) {
        SCOPED_TRACE(value.value_or("(unset)"));
        ScopedEnv home("HOME", value);
        CapturedStderr captured;
        auto result = get_app_dir(DataDirectory::in_home());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "environment variable not found");
        EXPECT_EQ(captured.text(), "");
    }
    fs::current_path(saved_cwd);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing made in the working directory";
    {
        // This path is absolute, but a lone 0x80 byte is not valid UTF-8. The error shows the byte
        // as an escape, and nothing is created.
        ScopedEnv home("HOME", std::string("/tmp/f\x80"));
        auto result = get_app_dir(DataDirectory::in_home());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "environment variable was not valid unicode: \"/tmp/f\\x80\"");
        EXPECT_FALSE(fs::exists(std::string("/tmp/f\x80")));
    }
}

// Launch at login's home: a HOME that is empty or relative is passed over for the user
// database's, as an unset one is.
TEST(UserHome, OnlyAnAbsoluteHomeIsTaken) {
    // The answer with HOME unset serves as the reference, so the test need not know the account it
    // runs under.
    std::string from_database;
    {
        ScopedEnv home("HOME", std::nullopt);
        auto found = platform::user_home_directory();
        ASSERT_TRUE(found.ok()) << found.error();
        from_database = found.value();
    }
    for (const char* value : {"", "rel/home", "./home"}) {
        ScopedEnv home("HOME", std::string(value));
        EXPECT_EQ(platform::user_home_directory().value(), from_database) << value;
    }
    // An absolute HOME is returned as given and wins over the database.
    ScopedEnv home("HOME", std::string("/abs/home"));
    EXPECT_EQ(platform::user_home_directory().value(), "/abs/home");
}

TEST_F(DataDirectoryTest, AnyExistingEntryIsTakenAsTheDirectory) {
    TempHome home;
    // Existence is enough, whatever the kind of entry. With a plain file here the failure comes
    // later, when a file beneath it is wanted.
    testing::write_file(home.data_dir(), "not a directory");
    CapturedStderr captured;
    auto result = get_app_dir(DataDirectory::in_home());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), home.data_dir().string());
    EXPECT_EQ(captured.text(), "");
}

TEST_F(DataDirectoryTest, CreationFailureGivesTheSystemMessage) {
    TempDir dir;
    // A plain file in the middle of the path blocks creation. The system's text is returned, not
    // logged.
    testing::write_file(dir.path() / "file", "x");
    ScopedEnv home("HOME", (dir.path() / "file" / "home").string());
    CapturedStderr captured;
    auto result = get_app_dir(DataDirectory::in_home());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Not a directory");
    EXPECT_EQ(captured.text(), "");
}

TEST_F(DataDirectoryTest, ReadOnlyHomeGivesThePermissionMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempHome home;
    // The home can still be searched, so the missing directory is noticed, but making it is
    // refused.
    fs::permissions(home.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto result = get_app_dir(DataDirectory::in_home());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Permission denied");
}

}  // namespace
}  // namespace ombrel
