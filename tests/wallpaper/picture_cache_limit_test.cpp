#include "wallpaper/picture_cache_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "wallpaper/file_name_rule.h"
#include "wallpaper/picture_record.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

class PictureCacheLimitTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }

    // A file of `bytes` bytes, last written `hours_ago`; `stored`: one this program stored, on the record.
    void add(const std::string& name, std::size_t bytes, int hours_ago, bool stored = true) {
        testing::write_file(dir_.path() / name, std::string(bytes, 'x'));
        fs::last_write_time(dir_.path() / name, now_ - std::chrono::hours(hours_ago));
        if (stored) record_stored_picture(dir(), name);
    }

    std::string dir() const { return dir_.path().string(); }

    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_.path())) out.insert(entry.path().filename().string());
        out.erase(std::string(kPictureRecordFileName));
        return out;
    }

    std::string limit(const std::string& keep, std::uintmax_t bytes) {
        testing::CapturedStderr log;
        limit_picture_cache(dir(), keep, bytes);
        return log.text();
    }

    testing::TempDir dir_;
    fs::file_time_type now_ = fs::file_time_type::clock::now();
};

TEST_F(PictureCacheLimitTest, RemovesTheOldestPicturesUntilTheRestFit) {
    add("a.jpg", 30, 50);
    add("b.jpg", 30, 40);
    add("c.jpg", 30, 30);
    add("d.jpg", 30, 20);
    add("today.jpg", 30, 1);

    EXPECT_EQ(limit("today.jpg", 150), "");  // exactly at the limit: nothing to do
    EXPECT_EQ(names().size(), 5u);

    EXPECT_EQ(limit("today.jpg", 100), "INFO - Removed old wallpaper a.jpg\nINFO - Removed old wallpaper b.jpg\n");
    EXPECT_EQ(names(), (std::set<std::string>{"c.jpg", "d.jpg", "today.jpg"}));
    // What went is off the record.
    EXPECT_EQ(read_picture_record(dir()).stored, (std::set<std::string>{"c.jpg", "d.jpg", "today.jpg"}));
}

TEST_F(PictureCacheLimitTest, ThePictureJustSetAndTheOneOnTheDesktopStayEvenWhenOldestOrAloneTooBig) {
    add("set-again.jpg", 60, 100);
    add("on-desktop.jpg", 30, 90);
    record_desktop_picture(dir(), "on-desktop.jpg");
    add("newer.jpg", 30, 2);
    add("newest.jpg", 30, 1);
    EXPECT_EQ(limit("set-again.jpg", 130), "INFO - Removed old wallpaper newer.jpg\n");
    EXPECT_EQ(names(), (std::set<std::string>{"newest.jpg", "on-desktop.jpg", "set-again.jpg"}));

    EXPECT_EQ(limit("set-again.jpg", 10), "INFO - Removed old wallpaper newest.jpg\n");
    EXPECT_EQ(names(), (std::set<std::string>{"on-desktop.jpg", "set-again.jpg"}));
    EXPECT_EQ(read_picture_record(dir()).on_desktop, "on-desktop.jpg");
}

TEST_F(PictureCacheLimitTest, WhatThisProgramDidNotStoreIsNeitherCountedNorRemoved) {
    const std::vector<std::string> not_pictures = {
        "config.json",          "device_uuid.txt", ".config.json.tmp-1-0", ".device_uuid.txt.tmp-1-0",
        ".ombrel-download-1-0", "line\nbreak.jpg", "del\x7f.jpg",          "latin1-\xe9.jpg"};
    for (const auto& name : not_pictures) add(name, 1000, 500);
    // The user's own files, and a picture a version before the record stored.
    add("notes.txt", 1000, 400, false);
    add("holiday.jpg", 1000, 400, false);
    add("from-an-older-version.jpg", 1000, 400, false);
    fs::create_directory(dir_.path() / "folder.jpg");
    fs::create_symlink("config.json", dir_.path() / "link.jpg");
    record_stored_picture(dir(), "folder.jpg");
    record_stored_picture(dir(), "link.jpg");
    add("old.jpg", 30, 10);
    add("mid.jpg", 30, 5);
    add("today.jpg", 30, 1);
    std::set<std::string> expected(not_pictures.begin(), not_pictures.end());
    expected.insert({"notes.txt", "holiday.jpg", "from-an-older-version.jpg", "folder.jpg", "link.jpg", "today.jpg"});

    // The pictures alone take 90 bytes.
    EXPECT_EQ(limit("today.jpg", 100), "");
    EXPECT_EQ(names().size(), expected.size() + 2);

    // Older than every picture, the others still stay.
    EXPECT_EQ(limit("today.jpg", 40), "INFO - Removed old wallpaper old.jpg\nINFO - Removed old wallpaper mid.jpg\n");
    EXPECT_EQ(names(), expected);
}

// On a full disk the pictures go only when together they make the room asked for.
TEST_F(PictureCacheLimitTest, AFullDiskRemovesNothingUnlessItMakesEnoughRoom) {
    add("on-desktop.jpg", 500, 90);
    record_desktop_picture(dir(), "on-desktop.jpg");
    add("oldest.jpg", 100, 50);
    add("older.jpg", 100, 40);
    add("holiday.jpg", 500, 60, false);

    testing::CapturedStderr log;
    EXPECT_FALSE(picture_cache_can_free(dir(), "today.jpg", 201));
    EXPECT_EQ(free_picture_cache_room(dir(), "today.jpg", 201), 0u);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(names(), (std::set<std::string>{"on-desktop.jpg", "oldest.jpg", "older.jpg", "holiday.jpg"}));

    EXPECT_TRUE(picture_cache_can_free(dir(), "today.jpg", 100));
    EXPECT_EQ(free_picture_cache_room(dir(), "today.jpg", 100), 100u);
    EXPECT_EQ(names(), (std::set<std::string>{"on-desktop.jpg", "older.jpg", "holiday.jpg"}));

    // How much is missing is not known: every picture that may go goes.
    add("newer.jpg", 100, 10);
    EXPECT_EQ(free_picture_cache_room(dir(), "today.jpg", std::nullopt), 200u);
    EXPECT_EQ(names(), (std::set<std::string>{"on-desktop.jpg", "holiday.jpg"}));
    EXPECT_FALSE(picture_cache_can_free(dir(), "today.jpg", std::nullopt));
}

// The record is written whole and read back; what it holds that is not an entry is passed over.
TEST_F(PictureCacheLimitTest, TheRecordKeepsOnlyNamesThatCanBePictures) {
    testing::write_file(dir_.path() / std::string(kPictureRecordFileName),
                        "# heading\nstored\ta.jpg\nstored\tconfig.json\nstored\t..\nother\tb.jpg\n\ndesktop\tc.jpg\n"
                        "stored\td.jpg");
    const PictureRecord record = read_picture_record(dir());
    EXPECT_EQ(record.stored, (std::set<std::string>{"a.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(record.on_desktop, "c.jpg");
    record_stored_picture(dir(), "e.jpg");
    EXPECT_EQ(read_picture_record(dir()).stored, (std::set<std::string>{"a.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    // A picture may never be stored under the record's name.
    EXPECT_FALSE(check_file_name("stored_pictures.txt"));
    EXPECT_FALSE(check_file_name("Stored_Pictures.TXT"));
}

}  // namespace
}  // namespace ombrel
