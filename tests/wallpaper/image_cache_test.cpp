#include "wallpaper/image_cache.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>

#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::TestService;

TEST(WallpaperPathTest, AcceptsOnlyOnePlainPathComponent) {
    testing::ensure_logger_installed();
    testing::TempHome home;
    const std::string dir = home.data_dir().string();
    for (const std::string& name :
         {std::string("pic.jpg"), std::string("a b 'c' \"d\".png"), std::string("..jpg"), std::string("..."),
          std::string("\xe5\xa3\x81\xe7\xba\xb8.jpg"), std::string("back\\slash")}) {
        auto path = wallpaper_path(name);
        ASSERT_TRUE(path.ok()) << name << ": " << path.error();
        EXPECT_EQ(path.value(), dir + "/" + name);
    }
    EXPECT_TRUE(fs::is_directory(home.data_dir()));

    struct Refused {
        std::string name;
        std::string shown;
    };
    for (const auto& c : {Refused{"", "\"\""}, Refused{".", "\".\""}, Refused{"..", "\"..\""},
                          Refused{"a/b", "\"a/b\""}, Refused{"/etc/passwd", "\"/etc/passwd\""},
                          Refused{"../x", "\"../x\""}, Refused{std::string("a\0b", 3), "\"a\\x00b\""}}) {
        auto path = wallpaper_path(c.name);
        ASSERT_FALSE(path.ok()) << c.shown;
        EXPECT_EQ(path.error(), "refused wallpaper file name " + c.shown + ": it must be one plain path component");
    }

    // Control characters would reach the log as they are: a line break forges a
    // log line, an escape drives the terminal.
    for (const auto& c : {Refused{"a\nERROR - forged.jpg", "\"a\\nERROR - forged.jpg\""},
                          Refused{"\x1b[31mred.jpg", "\"\\x1b[31mred.jpg\""}, Refused{"cr\r.jpg", "\"cr\\r.jpg\""},
                          Refused{"tab\t.jpg", "\"tab\\t.jpg\""}, Refused{"\x01.jpg", "\"\\x01.jpg\""},
                          Refused{"\x1f", "\"\\x1f\""}, Refused{"del\x7f.jpg", "\"del\\x7f.jpg\""}}) {
        auto path = wallpaper_path(c.name);
        ASSERT_FALSE(path.ok()) << c.shown;
        EXPECT_EQ(path.error(), "refused wallpaper file name " + c.shown + ": it holds a control character");
    }
    // The program's temporary files, which the start-up sweep may remove.
    for (const std::string name : {".config.json.tmp-1-0", ".device_uuid.txt.tmp-1-0", ".CONFIG.JSON.tmp-x"}) {
        auto path = wallpaper_path(name);
        ASSERT_FALSE(path.ok()) << name;
        EXPECT_EQ(path.error(),
                  "refused wallpaper file name \"" + name + "\": it names one of the program's own files");
    }
}

TEST(WallpaperPathTest, ReportsTheDataDirectoryErrorFirst) {
    testing::ScopedEnv no_home("HOME", std::nullopt);
    auto path = wallpaper_path("..");
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.error(), "environment variable not found");
}

class DownloadImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }
    void SetUp() override { service_->reset(); }
    std::string target(const std::string& name = "pic.jpg") const { return (dir_.path() / name).string(); }

    static std::unique_ptr<TestService> service_;
    testing::TempDir dir_;
};
std::unique_ptr<TestService> DownloadImageTest::service_;

TEST_F(DownloadImageTest, WritesTheBytesAsSentWithoutProgramHeaders) {
    service_->set_route("/pic", {{"body_hex", "89504e470d0a1a0a00ff207461696c"}});
    const mode_t old_mask = ::umask(027);
    auto done = download_image(service_->url("/pic"), target());
    ::umask(old_mask);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(testing::read_file(target()), std::string("\x89PNG\r\n\x1a\n\0\xff tail", 15));
    EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all, fs::perms(0640));

    const auto seen = service_->requests_for("/pic");
    ASSERT_EQ(seen.size(), 1u);
    std::set<std::string> names;
    for (const auto& header : seen[0].headers) names.insert(header.first);
    EXPECT_EQ(names, std::set<std::string>{"Host"});
}

TEST_F(DownloadImageTest, RewritesAnExistingFileFromTheStart) {
    testing::write_file(target(), std::string(1000, 'o'));
    service_->set_route("/pic", {{"body", "new"}});
    ASSERT_TRUE(download_image(service_->url("/pic"), target()).ok());
    EXPECT_EQ(testing::read_file(target()), "new");
}

TEST_F(DownloadImageTest, RefusesAnswersWithoutSuccessStatusBeforeWriting) {
    testing::write_file(target("old.jpg"), "old picture");
    for (int status : {404, 500, 304}) {
        service_->set_route("/pic", {{"status", status}, {"body", "error page"}});
        for (const std::string name : {"old.jpg", "absent.jpg"}) {
            auto done = download_image(service_->url("/pic"), target(name));
            ASSERT_FALSE(done.ok());
            EXPECT_EQ(done.error(), "picture request failed with HTTP status " + std::to_string(status));
        }
    }
    EXPECT_EQ(testing::read_file(target("old.jpg")), "old picture");
    EXPECT_FALSE(fs::exists(target("absent.jpg")));
}

TEST_F(DownloadImageTest, TransferFailuresWriteNothing) {
    testing::write_file(target("old.jpg"), "old picture");
    service_->set_route("/bare", {{"status", 302}});
    for (const std::string& url : {std::string("pic.jpg"), std::string("/pic.jpg"), service_->url("/bare"),
                                   std::string("http://127.0.0.1:1/pic.jpg")}) {
        for (const std::string name : {"old.jpg", "absent.jpg"}) {
            auto done = download_image(url, target(name));
            ASSERT_FALSE(done.ok()) << url;
            EXPECT_FALSE(done.error().empty());
        }
    }
    EXPECT_EQ(testing::read_file(target("old.jpg")), "old picture");
    EXPECT_FALSE(fs::exists(target("absent.jpg")));
}

TEST_F(DownloadImageTest, AFailedOpenReportsTheSystemsTextAndLeavesTheEntry) {
    service_->set_route("/pic", {{"body", "bytes"}});
    fs::create_directory(target("taken"));
    testing::write_file(target("taken") / fs::path("inside"), "kept");
    auto into_directory = download_image(service_->url("/pic"), target("taken"));
    ASSERT_FALSE(into_directory.ok());
    EXPECT_EQ(into_directory.error(), "Is a directory");
    EXPECT_EQ(testing::read_file(target("taken") / fs::path("inside")), "kept");

    auto missing_parent = download_image(service_->url("/pic"), target("no-such-dir/pic.jpg"));
    ASSERT_FALSE(missing_parent.ok());
    EXPECT_EQ(missing_parent.error(), "No such file or directory");
}

TEST_F(DownloadImageTest, AWriteThatFailsPartWayRemovesTheIncompleteFile) {
    service_->set_route("/pic", {{"body_size", 64 * 1024}});
    // Limit the size of files this process may write, so the write stops part-way with EFBIG.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto done = download_image(service_->url("/pic"), target());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "File too large");
    EXPECT_FALSE(fs::exists(target()));
}

}  // namespace
}  // namespace ombrel
