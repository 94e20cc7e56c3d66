#include "state/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempHome;

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }
};

// flock() locks belong to an open file, not to a process: a second claim in this same process
// opens the file again and meets the first claim's lock as another copy would.
TEST_F(SingleInstance, TheFirstClaimHoldsTheLockAndTheNextFindsItTaken) {
    TempHome home;
    CapturedStderr captured;
    EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::first);
    EXPECT_TRUE(fs::is_regular_file(home.data_dir() / kInstanceLockFileName));
    EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::already_running);
    EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::already_running);
    EXPECT_EQ(captured.text(), "INFO - Created app directory: " + home.data_dir().string() + "\n");
}

TEST_F(SingleInstance, ALockFileLeftBehindNeverBlocksEvenReadOnly) {
    TempHome home;
    fs::create_directories(home.data_dir());
    const fs::path lock = home.data_dir() / kInstanceLockFileName;
    testing::write_file(lock, "left by a copy that was killed\n");
    fs::permissions(lock, fs::perms::owner_read);
    CapturedStderr captured;
    EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::first);
    EXPECT_EQ(captured.text(), "");
}

TEST_F(SingleInstance, WhereNoLockCanBeTakenItRunsUnguardedWithOneWarning) {
    const std::string warning = "WARN - Cannot take the single-instance lock";
    {
        ScopedEnv no_home("HOME", std::nullopt);
        CapturedStderr captured;
        EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::unguarded);
        EXPECT_EQ(captured.text(), warning + ", so a second instance may start: environment variable not found\n");
    }
    {
        // Something else than a folder where the data directory belongs.
        TempHome home;
        testing::write_file(home.data_dir(), "not a folder");
        CapturedStderr captured;
        EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::unguarded);
        EXPECT_EQ(captured.text(), warning + " " + (home.data_dir() / kInstanceLockFileName).string() +
                                       ", so a second instance may start: Not a directory\n");
    }
    if (::geteuid() != 0) {
        TempHome home;
        fs::create_directories(home.data_dir());
        fs::permissions(home.data_dir(), fs::perms::owner_read | fs::perms::owner_exec);
        CapturedStderr captured;
        EXPECT_EQ(claim_single_instance(DataDirectory::in_home()), InstanceClaim::unguarded);
        EXPECT_EQ(captured.text(), warning + " " + (home.data_dir() / kInstanceLockFileName).string() +
                                       ", so a second instance may start: Permission denied\n");
        fs::permissions(home.data_dir(), fs::perms::owner_all);
    }
}

// Whatever sits under the lock's name that is not a regular file: the claim returns at once (a FIFO with
// no writer would hold open() for good), follows no link, creates nothing, and says so in the one WARN.
TEST_F(SingleInstance, AnythingButARegularFileUnderTheNameRunsUnguardedWithOneWarningAndCreatesNothing) {
    struct OddLock {
        std::string name;
        std::function<void(const fs::path& lock, const fs::path& outside)> make;
    };
    const std::vector<OddLock> cases = {
        {"FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"link to a missing file outside",
         [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside / "made-by-the-app", lock); }},
        {"link to a regular file outside",
         [](const fs::path& lock, const fs::path& outside) {
             testing::write_file(outside / "someone-elses", "theirs");
             fs::create_symlink(outside / "someone-elses", lock);
         }},
        {"directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
    };
    for (const auto& odd : cases) {
        SCOPED_TRACE(odd.name);
        TempHome home;
        const fs::path outside = home.path() / "outside";
        fs::create_directories(home.data_dir());
        fs::create_directories(outside);
        const fs::path lock = home.data_dir() / kInstanceLockFileName;
        odd.make(lock, outside);
        const auto outside_before = names_in(outside);

        CapturedStderr captured;
        auto claim = std::async(std::launch::async, [] { return claim_single_instance(DataDirectory::in_home()); });
        if (claim.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // A writer lets an open() that waits on a FIFO go, so the test ends to say so.
            const int writer = ::open(lock.c_str(), O_WRONLY | O_NONBLOCK);
            claim.wait();
            if (writer >= 0) ::close(writer);
            FAIL() << "the claim hangs";
        }
        EXPECT_EQ(claim.get(), InstanceClaim::unguarded);
        EXPECT_EQ(captured.text(), "WARN - Cannot take the single-instance lock " + lock.string() +
                                       ", so a second instance may start: not a regular file\n");
        EXPECT_EQ(names_in(outside), outside_before);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(lock)));
    }
}

}  // namespace
}  // namespace ombrel
