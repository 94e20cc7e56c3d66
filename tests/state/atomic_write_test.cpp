/*
 * Checks that settings and the device identity are replaced whole or not at all, and that no
 * temporary file stays after success or failure. The tests use the save, load and identity calls,
 * and in two cases the file replacement directly, on a data directory in a temporary home. A write
 * that fails part-way is provoked in a forked child, so the size limit never binds the test
 * process. Afterwards the tests compare content, modes or directory listings.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "state/config_file.h"
#include "state/device_identity.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::TempHome;

// GoogleTest builds a new fixture, and so a new home, for each test; DataDirectory::in_home()
// finds it through HOME. The directory is made beforehand, so captured logs hold no line about its
// creation.
class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensure_logger_installed();
        fs::create_directories(home_.data_dir());
    }

    fs::path config_file() const { return home_.data_dir() / "config.json"; }
    fs::path identity_file() const { return home_.data_dir() / "device_uuid.txt"; }

    // Every entry of the data directory, to show that no temporary file stayed.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_.data_dir())) names.insert(entry.path().filename());
        return names;
    }

    TempHome home_;
};

// The mask keeps the permission, set-id and sticky bits and drops the file type. ASSERT cannot be
// used in a function that returns a value, so a failed stat is reported by EXPECT and the zeroed
// info gives 0.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// exited_normally means exit status 0: death by a signal, _exit(3) and _exit(4) all count as
// false.
struct ChildReport {
    bool exited_normally;
    std::string stderr_text;
};

// Runs `work` in a forked child whose files may grow to at most `max_bytes`,
// with SIGXFSZ ignored so an oversized write fails with EFBIG instead of
// killing the child. Returns what the child wrote to standard error.
ChildReport run_with_file_size_limit(rlim_t max_bytes, const std::function<void()>& work) {
    // The limit binds files, not pipes, so a 46-byte error line still reaches the parent under a
    // limit of 10.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {false, "pipe failed"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{max_bytes, max_bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        // The _exit that follows skips destructors and exit handlers, so the child neither cleans
        // up the home it shares with the parent nor goes on to run more tests.
        work();
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // The parent has closed its own write end, otherwise read would not return 0 when the child
    // ends. Reading comes before waitpid, so a child with much output cannot block on a full pipe.
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

// An existing file keeps its mode whatever the umask: 0640 stays 0640 under 077, and 0604 is not
// widened under 0. A new file gets 0666 less the umask, so 022 gives 0644.
TEST_F(AtomicWrite, SaveKeepsTheModeOfAnExistingFileAndGivesNewOnesTheUsualMode) {
    struct Case {
        std::optional<mode_t> existing_mode;  // nothing: no file yet
        mode_t umask_value;
        mode_t expected_mode;
    };
    const Case cases[] = {
        {0600, 022, 0600},       {0640, 077, 0640},         {0604, 0, 0604},
        {std::nullopt, 0, 0666}, {std::nullopt, 022, 0644}, {std::nullopt, 077, 0600},
    };
    for (const auto& c : cases) {
        fs::remove(config_file());
        if (c.existing_mode) {
            testing::write_file(config_file(), "{\"refresh_mode\": \"china\"}");
            ASSERT_EQ(::chmod(config_file().c_str(), *c.existing_mode), 0);
        }
        // The umask belongs to the whole process, so it is put back right after the save.
        const mode_t saved = ::umask(c.umask_value);
        {
            CapturedStderr captured;
            save_config(DataDirectory::in_home(), RefreshMode::global);
            EXPECT_EQ(captured.text(), "INFO - Saved config: refresh_mode = global\n");
        }
        ::umask(saved);
        EXPECT_EQ(testing::read_file(config_file()), config_file_text(RefreshMode::global));
        EXPECT_EQ(mode_of(config_file()), c.expected_mode) << std::oct << c.umask_value;
        EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
    }
}

TEST_F(AtomicWrite, FailedSaveLeavesTheOldSettingsAndNoTemporaryFile) {
    const std::string old_text = config_file_text(RefreshMode::china);
    testing::write_file(config_file(), old_text);
    // The new text is 30 bytes; the limit lets the first 10 through, so the
    // write fails part-way, as on a disk that fills up.
    const ChildReport child =
        run_with_file_size_limit(10, [] { save_config(DataDirectory::in_home(), RefreshMode::global); });
    ASSERT_TRUE(child.exited_normally) << child.stderr_text;
    EXPECT_EQ(child.stderr_text, "ERROR - Failed to save config: File too large\n");
    EXPECT_EQ(testing::read_file(config_file()), old_text);
    EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
    EXPECT_EQ(load_config(DataDirectory::in_home()), RefreshMode::china);
}

TEST_F(AtomicWrite, FailedIdentityWriteLeavesNoPartialIdentity) {
    const ChildReport child = run_with_file_size_limit(10, [] {
        auto id = get_device_uuid(DataDirectory::in_home());
        // The child's memory is not shared with the parent, so the result travels as text on
        // standard error. The exact match below also shows that nothing was logged.
        const std::string line = id.ok() ? "made " + id.value() : "error " + id.error();
        if (::write(STDERR_FILENO, line.data(), line.size()) < 0) ::_exit(4);
    });
    ASSERT_TRUE(child.exited_normally) << child.stderr_text;
    EXPECT_EQ(child.stderr_text, "error File too large");
    // A leftover of 10 bytes would be taken as the identity by later calls, since stored text is
    // not validated.
    EXPECT_TRUE(entries().empty());

    // The next call starts afresh and makes a whole identity.
    auto id = get_device_uuid(DataDirectory::in_home());
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(id.value().size(), 36u);
    EXPECT_EQ(testing::read_file(identity_file()), id.value());
    EXPECT_EQ(entries(), std::set<std::string>{"device_uuid.txt"});
}

TEST_F(AtomicWrite, RenameFailureRemovesTheTemporaryFile) {
    // A directory cannot be replaced by a file. It must be the only entry afterwards, still with
    // its content.
    fs::create_directories(config_file() / "inside");
    auto result = platform::replace_file_atomically(config_file().string(), "text");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Is a directory");
    EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
    EXPECT_TRUE(fs::is_directory(config_file() / "inside"));
}

// Writes must reach the link's target. Replacing the link itself would leave the real file stale.
TEST_F(AtomicWrite, ASymbolicLinkIsFollowedAndKept) {
    const fs::path elsewhere = home_.path() / "dotfiles";
    fs::create_directories(elsewhere);
    testing::write_file(elsewhere / "settings.json", "{\"refresh_mode\": \"china\"}");
    ::chmod((elsewhere / "settings.json").c_str(), 0600);
    // A relative target is resolved from the link's own directory: the two dots lead from the data
    // directory to the home.
    fs::create_symlink("../dotfiles/settings.json", config_file());
    fs::create_symlink(elsewhere / "identity.txt", identity_file());  // dangling

    save_config(DataDirectory::in_home(), RefreshMode::global);
    EXPECT_TRUE(fs::is_symlink(config_file()));
    EXPECT_EQ(testing::read_file(elsewhere / "settings.json"), config_file_text(RefreshMode::global));
    EXPECT_EQ(mode_of(elsewhere / "settings.json"), 0600u);

    auto id = get_device_uuid(DataDirectory::in_home());
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_TRUE(fs::is_symlink(identity_file()));
    EXPECT_EQ(testing::read_file(elsewhere / "identity.txt"), id.value());
    EXPECT_EQ(entries(), (std::set<std::string>{"config.json", "device_uuid.txt"}));
    // The target's directory is listed too, since a temporary file could also be left there.
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(elsewhere)) beside.insert(entry.path().filename());
    EXPECT_EQ(beside, (std::set<std::string>{"identity.txt", "settings.json"}));
}

// A rename needs write permission on the directory only, so on its own it would replace this 0444
// file. The save must refuse instead.
TEST_F(AtomicWrite, AFileTheUserCannotWriteStaysUnwritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    testing::write_file(config_file(), "{\"refresh_mode\": \"china\"}");
    ::chmod(config_file().c_str(), 0444);
    CapturedStderr captured;
    save_config(DataDirectory::in_home(), RefreshMode::global);
    EXPECT_EQ(captured.text(), "ERROR - Failed to save config: Permission denied\n");
    EXPECT_EQ(testing::read_file(config_file()), "{\"refresh_mode\": \"china\"}");
}

TEST_F(AtomicWrite, ConcurrentWritersEachLeaveOneWholeContent) {
    // The texts differ in letter and length, so a mixture or a cut-off write matches none of them.
    const std::vector<std::string> texts = {std::string(5000, 'a'), std::string(7000, 'b'), std::string(3, 'c'),
                                            std::string(9000, 'd')};
    std::vector<std::thread> writers;
    // A thread writes only its own slot, so no lock is needed, and the slots are read after the
    // joins.
    std::vector<std::string> failures(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The index is copied because the loop changes it while the threads run.
        writers.emplace_back([&, i] {
            for (int round = 0; round < 40; ++round) {
                auto result = platform::replace_file_atomically(config_file().string(), texts[i]);
                if (!result.ok()) failures[i] = result.error();
            }
        });
    }
    for (auto& writer : writers) writer.join();
    for (const auto& failure : failures) EXPECT_EQ(failure, "");
    const std::string final_text = testing::read_file(config_file());
    EXPECT_NE(std::find(texts.begin(), texts.end(), final_text), texts.end()) << final_text.size();
    EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
}

}  // namespace
}  // namespace ombrel
