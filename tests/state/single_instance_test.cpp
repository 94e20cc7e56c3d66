#include "state/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempHome;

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

}  // namespace
}  // namespace ombrel
