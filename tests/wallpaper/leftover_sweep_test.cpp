#include "wallpaper/leftover_sweep.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "state/config_file.h"
#include "state/device_identity.h"
#include "tests/support/test_env.h"
#include "wallpaper/file_name_rule.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended and been reaped.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(LeftoverSweepTest, TemporaryFileNamesMatchTheWritersOwn) {
    // The settings and identity files are written through a temporary ".<name>.tmp-<pid>-<n>".
    EXPECT_EQ(kTemporaryFilePrefixes[1], "." + std::string(kConfigFileName) + ".tmp-");
    EXPECT_EQ(kTemporaryFilePrefixes[2], "." + std::string(kDeviceIdentityFileName) + ".tmp-");
}

// A writer holds the lock of its temporary file for as long as it writes; the
// process id in the name says nothing (after a reboot a killed writer's id may
// belong to this very process).
TEST(LeftoverSweepTest, RemovesOnlyTemporaryFilesNoWriterHoldsTheLockOf) {
    testing::TempDir dir;
    const std::string dead = std::to_string(ended_process());
    const std::string self = std::to_string(::getpid());
    const std::set<std::string> removed = {
        ".ombrel-download-" + dead + "-0",
        ".config.json.tmp-" + dead + "-12",
        ".device_uuid.txt.tmp-" + dead + "-3",
        // Left by a killed process whose id this one now has.
        ".ombrel-download-" + self + "-5",
        ".device_uuid.txt.tmp-1-0",
    };
    const std::set<std::string> being_written = {
        ".ombrel-download-" + self + "-0",
        ".config.json.tmp-" + dead + "-1",
    };
    const std::set<std::string> kept_files = {
        // Names the program's writers never make.
        ".config.json.tmp-" + dead,
        ".config.json.tmp-" + dead + "-",
        ".config.json.tmp--1",
        ".config.json.tmp-x" + dead + "-1",
        ".Config.json.tmp-" + dead + "-1",
        "x.config.json.tmp-" + dead + "-1",
        ".ombrel-download-" + dead + "-0.jpg",
        ".ombrel-download-99999999999999999999-0",
        "config.json",
        "today.jpg",
    };
    for (const auto& name : removed) testing::write_file(dir.path() / name, "partial");
    for (const auto& name : kept_files) testing::write_file(dir.path() / name, "keep");
    std::vector<int> writers;
    for (const auto& name : being_written) {
        testing::write_file(dir.path() / name, "partial");
        writers.push_back(::open((dir.path() / name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(writers.back(), LOCK_EX | LOCK_NB), 0);
    }
    // Only regular files go: a directory or a link under such a name stays.
    const std::string dead_dir = ".ombrel-download-" + dead + "-7";
    const std::string dead_link = ".ombrel-download-" + dead + "-8";
    fs::create_directory(dir.path() / dead_dir);
    fs::create_symlink("today.jpg", dir.path() / dead_link);

    remove_leftover_temporary_files(dir.path().string());

    std::set<std::string> expected = kept_files;
    expected.insert(being_written.begin(), being_written.end());
    expected.insert(dead_dir);
    expected.insert(dead_link);
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_EQ(testing::read_file(dir.path() / "today.jpg"), "keep");
    for (const int fd : writers) ::close(fd);
}

TEST(LeftoverSweepTest, AMissingDirectoryIsNoError) {
    testing::TempDir dir;
    remove_leftover_temporary_files((dir.path() / "absent").string());
    EXPECT_FALSE(fs::exists(dir.path() / "absent"));
}

}  // namespace
}  // namespace ombrel
