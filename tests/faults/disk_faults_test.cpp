// Wallpaper updates and settings saves when the data directory cannot be
// written: a read-only file system, a file in the directory's place, a full disk.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "state/config_file.h"
#include "tests/faults/fault_fixture.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel::testing {
namespace {

namespace fs = std::filesystem;

// A small tmpfs mounted over a directory while the object lives. Mounting needs
// root; error() says why it failed otherwise.
class TmpfsMount {
public:
    TmpfsMount(fs::path where, const std::string& size) : where_(std::move(where)) {
        const std::string options = "size=" + size + ",mode=0755";
        if (::geteuid() != 0)
            error_ = "not running as root";
        else if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            error_ = std::strerror(errno);
        else
            mounted_ = true;
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    bool set_read_only(bool read_only) {
        const unsigned long flags = MS_REMOUNT | (read_only ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
        return ::mount(nullptr, where_.c_str(), nullptr, flags, nullptr) == 0;
    }

private:
    fs::path where_;
    bool mounted_ = false;
    std::string error_;
};

#define SKIP_UNLESS_MOUNTED(mount) \
    if (!(mount).mounted())        \
    GTEST_SKIP() << "skipped: cannot mount a tmpfs over the test home (" << (mount).error() << ")"

std::string config_text(const std::string& mode) { return "{\n  \"refresh_mode\": \"" + mode + "\"\n}"; }

// Writes zeros to the file until the file system has no room left.
void fill_up(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(4096, '\0');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
}

class DiskFaultTest : public UpdateFaultTest {
protected:
    // The data directory with its identity, on whatever is mounted at the home now.
    void make_data_directory(bool with_identity = true) {
        fs::create_directories(home_.data_dir());
        if (with_identity) write_file(home_.data_dir() / "device_uuid.txt", kIdentity);
    }
    fs::path data(const std::string& name) const { return home_.data_dir() / name; }
};

TEST_F(DiskFaultTest, ADiskThatFillsPartWayThroughAPictureLeavesNoPartOfIt) {
    TmpfsMount disk(home_.path(), "1m");
    SKIP_UNLESS_MOUNTED(disk);
    make_data_directory();
    write_file(data("today.jpg"), "yesterday's picture");
    service_->set_route("/pic", {{"body_size", 4 * 1024 * 1024}});
    serve_info("today.jpg", service_->url("/pic"));

    // A forced run keeps the picture already stored under the name.
    auto forced = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(forced.ok());
    EXPECT_EQ(forced.error(), "No space left on device");
    EXPECT_EQ(read_file(data("today.jpg")), "yesterday's picture");

    serve_info("new.jpg", service_->url("/pic"));
    auto fresh = update(Download::unless_stored, RefreshMode::global);
    ASSERT_FALSE(fresh.ok());
    EXPECT_EQ(fresh.error(), "No space left on device");
    EXPECT_EQ(stored_names(), (std::set<std::string>{"device_uuid.txt", "today.jpg"}));
    EXPECT_EQ(setter_calls(), "");

    // Nothing under the name counts as cached: once the picture fits, it is fetched and set.
    service_->set_route("/pic", {{"body", "small picture"}});
    auto retried = update(Download::unless_stored, RefreshMode::global);
    ASSERT_TRUE(retried.ok()) << retried.error();
    EXPECT_EQ(read_file(data("new.jpg")), "small picture");
    EXPECT_NE(setter_calls(), "");
}

TEST_F(DiskFaultTest, ASaveOnAFullDiskKeepsTheValidSettingsFile) {
    TmpfsMount disk(home_.path(), "1m");
    SKIP_UNLESS_MOUNTED(disk);
    make_data_directory();
    save_config(DataDirectory::in_home(), RefreshMode::china);
    fill_up(home_.path() / "filler");

    CapturedStderr log;
    save_config(DataDirectory::in_home(), RefreshMode::global);
    EXPECT_EQ(log.text(), "ERROR - Failed to save config: No space left on device\n");
    EXPECT_EQ(read_file(data("config.json")), config_text("china"));
    EXPECT_EQ(stored_names(), (std::set<std::string>{"config.json", "device_uuid.txt"}));
    EXPECT_EQ(load_config(DataDirectory::in_home()), RefreshMode::china);
}

TEST_F(DiskFaultTest, AReadOnlyDataDirectoryFailsEveryWriteWithTheSystemsTextAndKeepsItsFiles) {
    TmpfsMount disk(home_.path(), "1m");
    SKIP_UNLESS_MOUNTED(disk);
    make_data_directory(false);
    save_config(DataDirectory::in_home(), RefreshMode::china);
    write_file(data("today.jpg"), "stored picture");
    service_->set_route("/pic", {{"body", "new picture"}});
    serve_info("today.jpg", service_->url("/pic"));

    // Without an identity file none can be made, and no request goes out.
    ASSERT_TRUE(disk.set_read_only(true)) << std::strerror(errno);
    auto no_identity = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(no_identity.ok());
    EXPECT_EQ(no_identity.error(), "Read-only file system");
    EXPECT_TRUE(service_->requests().empty());

    ASSERT_TRUE(disk.set_read_only(false));
    write_file(data("device_uuid.txt"), kIdentity);
    ASSERT_TRUE(disk.set_read_only(true));
    for (const std::string name : {"today.jpg", "other.jpg"}) {
        serve_info(name, service_->url("/pic"));
        auto done = update(Download::forced, RefreshMode::global);
        ASSERT_FALSE(done.ok()) << name;
        EXPECT_EQ(done.error(), "Read-only file system") << name;
    }
    CapturedStderr log;
    save_config(DataDirectory::in_home(), RefreshMode::global);
    EXPECT_EQ(log.text(), "ERROR - Failed to save config: Read-only file system\n");

    EXPECT_EQ(read_file(data("config.json")), config_text("china"));
    EXPECT_EQ(read_file(data("today.jpg")), "stored picture");
    EXPECT_EQ(stored_names(), (std::set<std::string>{"config.json", "device_uuid.txt", "today.jpg"}));
    EXPECT_EQ(setter_calls(), "");
}

TEST_F(DiskFaultTest, AFileWhereTheDataDirectoryBelongsGivesNotADirectory) {
    fs::remove_all(home_.data_dir());
    write_file(home_.data_dir(), "not a directory");
    serve_info("today.jpg", service_->url("/pic"));

    auto done = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "Not a directory");
    EXPECT_TRUE(service_->requests().empty());

    CapturedStderr log;
    save_config(DataDirectory::in_home(), RefreshMode::global);
    EXPECT_EQ(load_config(DataDirectory::in_home()), RefreshMode::none);
    EXPECT_EQ(log.text(), "ERROR - Failed to save config: Not a directory\n");
    EXPECT_EQ(read_file(home_.data_dir()), "not a directory");
    EXPECT_EQ(setter_calls(), "");
}

}  // namespace
}  // namespace ombrel::testing
