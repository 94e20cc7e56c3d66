#include "wallpaper/picture_cache_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

class PictureCacheLimitTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }

    // A file of `bytes` bytes, last written `hours_ago`.
    void add(const std::string& name, std::size_t bytes, int hours_ago) {
        testing::write_file(dir_.path() / name, std::string(bytes, 'x'));
        fs::last_write_time(dir_.path() / name, now_ - std::chrono::hours(hours_ago));
    }

    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_.path())) out.insert(entry.path().filename().string());
        return out;
    }

    std::string limit(const std::string& keep, std::uintmax_t bytes) {
        testing::CapturedStderr log;
        limit_picture_cache(dir_.path().string(), keep, bytes);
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
}

TEST_F(PictureCacheLimitTest, ThePictureJustSetStaysEvenWhenItIsTheOldestOrAloneTooBig) {
    add("set-again.jpg", 60, 100);
    add("newer.jpg", 30, 2);
    add("newest.jpg", 30, 1);
    EXPECT_EQ(limit("set-again.jpg", 100), "INFO - Removed old wallpaper newer.jpg\n");
    EXPECT_EQ(names(), (std::set<std::string>{"newest.jpg", "set-again.jpg"}));

    EXPECT_EQ(limit("set-again.jpg", 10), "INFO - Removed old wallpaper newest.jpg\n");
    EXPECT_EQ(names(), std::set<std::string>{"set-again.jpg"});
}

TEST_F(PictureCacheLimitTest, WhatIsNotAPictureIsNeitherCountedNorRemoved) {
    const std::vector<std::string> not_pictures = {
        "config.json",          "device_uuid.txt", ".config.json.tmp-1-0", ".device_uuid.txt.tmp-1-0",
        ".ombrel-download-1-0", "line\nbreak.jpg", "del\x7f.jpg",          "latin1-\xe9.jpg"};
    for (const auto& name : not_pictures) add(name, 1000, 500);
    fs::create_directory(dir_.path() / "folder.jpg");
    fs::create_symlink("config.json", dir_.path() / "link.jpg");
    add("old.jpg", 30, 10);
    add("mid.jpg", 30, 5);
    add("today.jpg", 30, 1);
    std::set<std::string> expected(not_pictures.begin(), not_pictures.end());
    expected.insert({"folder.jpg", "link.jpg", "today.jpg"});

    // The pictures alone take 90 bytes.
    EXPECT_EQ(limit("today.jpg", 100), "");
    EXPECT_EQ(names().size(), expected.size() + 2);

    // Older than every picture, the others still stay.
    EXPECT_EQ(limit("today.jpg", 40), "INFO - Removed old wallpaper old.jpg\nINFO - Removed old wallpaper mid.jpg\n");
    EXPECT_EQ(names(), expected);
}

}  // namespace
}  // namespace ombrel
