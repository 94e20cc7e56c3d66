// Wallpaper updates and settings saves when the data directory cannot be
// written: a read-only file system, a file in the directory's place, a full disk.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "state/config_file.h"
#include "tests/faults/fault_fixture.h"
#include "tests/support/test_pictures.h"
#include "wallpaper/picture_record.h"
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
    std::vector<ErrorKind> told;
    config_.storage_outcome = [&told](const Status& stored) {
        told.push_back(stored.ok() ? ErrorKind::cancelled : stored.error_kind());
    };
    const std::string yesterday = whole_png("yesterday's picture");
    write_file(data("today.jpg"), yesterday);
    service_->set_route("/pic", {{"body_size", 4 * 1024 * 1024}, {"picture", "png"}});
    serve_info("today.jpg", service_->url("/pic"));

    // A forced run that cannot store the picture again sets the whole copy stored under its name.
    CapturedStderr log;
    auto forced = update(Download::forced, RefreshMode::global);
    ASSERT_TRUE(forced.ok()) << forced.error();
    EXPECT_NE(log.text().find("WARN - Failed to download wallpaper today.jpg again: No space left on device; setting "
                              "the stored one\n"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(read_file(data("today.jpg")), yesterday);
    EXPECT_NE(setter_calls().find("today.jpg"), std::string::npos);
    EXPECT_EQ(service_->requests_for("/pic").size(), 1u);

    // The picture on the desktop is never removed to make room, and nothing else can make it: nothing goes,
    // and the full disk is told.
    serve_info("new.jpg", service_->url("/pic"));
    auto fresh = update(Download::unless_stored, RefreshMode::global);
    ASSERT_FALSE(fresh.ok());
    EXPECT_EQ(fresh.error(), "No space left on device");
    EXPECT_EQ(stored_names(), (std::set<std::string>{"device_uuid.txt", "stored_pictures.txt", "today.jpg"}));
    EXPECT_EQ(told, (std::vector<ErrorKind>{ErrorKind::no_space, ErrorKind::no_space}));

    // Nothing under the name counts as cached: once the picture fits, it is fetched and set.
    service_->set_route("/pic", {{"body", "small picture"}, {"picture", "png"}});
    auto retried = update(Download::unless_stored, RefreshMode::global);
    ASSERT_TRUE(retried.ok()) << retried.error();
    EXPECT_EQ(read_file(data("new.jpg")), whole_png("small picture"));
    EXPECT_NE(setter_calls().find("new.jpg"), std::string::npos);
    EXPECT_EQ(told.back(), ErrorKind::cancelled);  // stored: the notice may come again
}

// A full disk that older pictures of this program take the room of: the oldest
// of them go, as the cache limit would remove them, until the new one fits (all
// of them when its length is not announced), and the download is tried once
// more. The picture on the desktop, and files this program did not store, stay;
// when what may go cannot make room, nothing goes.
TEST_F(DiskFaultTest, AFullDiskMakesRoomFromTheOldestPicturesAndTriesOnceMore) {
    constexpr std::size_t kKiB = 1024;
    struct Case {
        const char* what;
        std::size_t oldest_kib;  // two older pictures this program stored; 0: none
        std::size_t older_kib;
        bool announced;
        std::set<std::string> left;  // the pictures left; empty: the update fails
        std::size_t requests;
    };
    const Case cases[] = {
        {"the oldest picture makes room", 450, 150, true, {"older.jpg", "today.jpg"}, 2},
        {"length not announced", 450, 150, false, {"today.jpg"}, 2},
        {"both together cannot make room", 120, 120, true, {}, 1},
        {"no older picture to remove", 0, 0, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmpfsMount disk(home_.path(), "1m");
        SKIP_UNLESS_MOUNTED(disk);
        make_data_directory();
        const auto now = fs::file_time_type::clock::now();
        const std::string dir = home_.data_dir().string();
        // The user's own files and the picture on the desktop, older than all.
        write_file(data("holiday.jpg"), whole_png(std::string(20 * kKiB, 'h')));
        write_file(data("notes.txt"), "notes");
        write_file(data("desktop.jpg"), whole_png(std::string(20 * kKiB, 'd')));
        record_desktop_picture(dir, "desktop.jpg");
        for (const char* name : {"holiday.jpg", "notes.txt", "desktop.jpg"})
            fs::last_write_time(data(name), now - std::chrono::hours(96));
        std::set<std::string> before = {"desktop.jpg", "holiday.jpg", "notes.txt"};
        if (c.oldest_kib > 0) {
            write_file(data("oldest.jpg"), whole_png(std::string(c.oldest_kib * kKiB, 'o')));
            fs::last_write_time(data("oldest.jpg"), now - std::chrono::hours(48));
            write_file(data("older.jpg"), whole_png(std::string(c.older_kib * kKiB, 'p')));
            fs::last_write_time(data("older.jpg"), now - std::chrono::hours(24));
            record_stored_picture(dir, "oldest.jpg");
            record_stored_picture(dir, "older.jpg");
            before.insert({"oldest.jpg", "older.jpg"});
        }
        // Something else takes the rest of the disk but 100 KiB.
        fill_up(home_.path() / "filler");
        const auto full = fs::file_size(home_.path() / "filler");
        fs::resize_file(home_.path() / "filler", full > 100 * kKiB ? full - 100 * kKiB : 0);
        service_->reset();
        service_->set_route("/pic", {{"body_size", 400 * kKiB}, {"picture", "png"}, {"content_length", c.announced}});
        serve_info("today.jpg", service_->url("/pic"));

        CapturedStderr log;
        const auto done = update(Download::unless_stored, RefreshMode::global);
        EXPECT_EQ(service_->requests_for("/pic").size(), c.requests);
        std::set<std::string> pictures = stored_names();
        for (const char* own : {"device_uuid.txt", "stored_pictures.txt"}) pictures.erase(own);
        if (c.left.empty()) {
            ASSERT_FALSE(done.ok());
            EXPECT_EQ(done.error(), "No space left on device");
            EXPECT_NE(log.text().find("WARN - No room for wallpaper today.jpg: No space left on device; no old "
                                      "wallpaper this program stored can make room\n"),
                      std::string::npos)
                << log.text();
            EXPECT_EQ(pictures, before);
        } else {
            ASSERT_TRUE(done.ok()) << done.error();
            EXPECT_NE(log.text().find("WARN - No room for wallpaper today.jpg: No space left on device; removing old "
                                      "wallpapers and trying once more\n"),
                      std::string::npos)
                << log.text();
            std::set<std::string> left = c.left;
            left.insert({"holiday.jpg", "notes.txt", "desktop.jpg"});
            EXPECT_EQ(pictures, left);
            EXPECT_EQ(fs::file_size(data("today.jpg")), whole_png(std::string(400 * kKiB, 'x')).size());
            EXPECT_NE(log.text().find("INFO - Removed old wallpaper oldest.jpg\n"), std::string::npos);
        }
        fs::remove_all(home_.data_dir());
    }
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
    service_->set_route("/pic", {{"body", "new picture"}, {"picture", "png"}});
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
