#include "wallpaper/image_cache.h"

#include "wallpaper/picture_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "tests/support/test_env.h"
#include "tests/support/test_pictures.h"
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
        auto path = wallpaper_path(DataDirectory::in_home(), name);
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
        auto path = wallpaper_path(DataDirectory::in_home(), c.name);
        ASSERT_FALSE(path.ok()) << c.shown;
        EXPECT_EQ(path.error(), "refused wallpaper file name " + c.shown + ": it must be one plain path component");
    }

    // Control characters would reach the log as they are: a line break forges a
    // log line, an escape drives the terminal.
    for (const auto& c : {Refused{"a\nERROR - forged.jpg", "\"a\\nERROR - forged.jpg\""},
                          Refused{"\x1b[31mred.jpg", "\"\\x1b[31mred.jpg\""}, Refused{"cr\r.jpg", "\"cr\\r.jpg\""},
                          Refused{"tab\t.jpg", "\"tab\\t.jpg\""}, Refused{"\x01.jpg", "\"\\x01.jpg\""},
                          Refused{"\x1f", "\"\\x1f\""}, Refused{"del\x7f.jpg", "\"del\\x7f.jpg\""}}) {
        auto path = wallpaper_path(DataDirectory::in_home(), c.name);
        ASSERT_FALSE(path.ok()) << c.shown;
        EXPECT_EQ(path.error(), "refused wallpaper file name " + c.shown + ": it holds a control character");
    }
    // The program's temporary files, which the start-up sweep may remove.
    for (const std::string name : {".config.json.tmp-1-0", ".device_uuid.txt.tmp-1-0", ".CONFIG.JSON.tmp-x"}) {
        auto path = wallpaper_path(DataDirectory::in_home(), name);
        ASSERT_FALSE(path.ok()) << name;
        EXPECT_EQ(path.error(),
                  "refused wallpaper file name \"" + name + "\": it names one of the program's own files");
    }
}

TEST(WallpaperPathTest, ReportsTheDataDirectoryErrorFirst) {
    testing::ScopedEnv no_home("HOME", std::nullopt);
    auto path = wallpaper_path(DataDirectory::in_home(), "..");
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
    const std::string picture = testing::whole_png(std::string("\0\xff tail", 7));
    service_->set_route("/pic", {{"body_hex", testing::hex_of(picture)}});
    const mode_t old_mask = ::umask(027);
    auto done = download_image(service_->url("/pic"), target());
    ::umask(old_mask);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(testing::read_file(target()), picture);
    EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all, fs::perms(0640));

    const auto seen = service_->requests_for("/pic");
    ASSERT_EQ(seen.size(), 1u);
    std::set<std::string> names;
    for (const auto& header : seen[0].headers) names.insert(header.first);
    EXPECT_EQ(names, std::set<std::string>{"Host"});
}

TEST_F(DownloadImageTest, RewritesAnExistingFileFromTheStart) {
    testing::write_file(target(), std::string(1000, 'o'));
    service_->set_route("/pic", {{"body", "new"}, {"picture", "jpeg"}});
    ASSERT_TRUE(download_image(service_->url("/pic"), target()).ok());
    EXPECT_EQ(testing::read_file(target()), testing::whole_jpeg("new"));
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

// Names in the download folder.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST_F(DownloadImageTest, TransferFailuresLeaveNoFileBehind) {
    testing::write_file(target("old.jpg"), "old picture");
    service_->set_route("/bare", {{"status", 302}});
    // The connection closes after part of the announced body, which has already gone to disk.
    service_->set_route("/cut", {{"body_size", 100 * 1024},
                                 {"content_length", false},
                                 {"headers", nlohmann::json::array({{"Content-Length", "200000"}})}});
    for (const std::string& url : {std::string("pic.jpg"), std::string("/pic.jpg"), service_->url("/bare"),
                                   std::string("http://127.0.0.1:1/pic.jpg"), service_->url("/cut")}) {
        for (const std::string name : {"old.jpg", "absent.jpg"}) {
            auto done = download_image(url, target(name));
            ASSERT_FALSE(done.ok()) << url;
            EXPECT_FALSE(done.error().empty());
        }
    }
    EXPECT_EQ(testing::read_file(target("old.jpg")), "old picture");
    EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{"old.jpg"});
}

// The body goes to a file beside the target while it arrives, not at the end.
TEST_F(DownloadImageTest, WritesThePictureWhileItArrives) {
    const std::string body = testing::whole_png("");
    service_->set_route("/pic", {{"body_hex", testing::hex_of(body)}, {"drip", 0.0125}});
    testing::write_file(target(), "old picture");
    std::atomic<bool> finished{false};
    bool saw_part = false;  // a temporary file holding some of the body, not all
    std::thread watcher([&] {
        while (!finished) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(dir_.path(), error)) {
                const auto size = fs::file_size(entry.path(), error);
                if (!error && entry.path().filename().string().starts_with(".ombrel-download-") && size > 0 &&
                    size < body.size())
                    saw_part = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    auto done = download_image(service_->url("/pic"), target());
    finished = true;
    watcher.join();

    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_TRUE(saw_part);
    EXPECT_EQ(testing::read_file(target()), body);
    // Beside it only the record that names it as one this program stored.
    EXPECT_EQ(names_in(dir_.path()), (std::set<std::string>{"pic.jpg", "stored_pictures.txt"}));
    EXPECT_EQ(read_picture_record(dir_.path().string()).stored, std::set<std::string>{"pic.jpg"});
}

TEST(DownloadImageTlsTest, NeverFollowsARedirectFromHttpsToHttp) {
    testing::TempDir dir;
    const auto certs = testing::make_test_certificates(dir.path());
    TestService secure(TestService::Options{0, certs.cert_file, certs.key_file});
    TestService plain;
    plain.set_route("/pic", {{"body", "picture"}});
    secure.set_route("/pic", {{"status", 301}, {"headers", nlohmann::json::array({{"Location", plain.url("/pic")}})}});
    PipelineConfig config;
    config.ca_file = certs.ca_file;

    auto done = download_image(secure.url("/pic"), (dir.path() / "pic.jpg").string(), config);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "refusing a redirect from https to http");
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "pic.jpg"));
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
    EXPECT_TRUE(names_in(dir_.path()).empty());
}

}  // namespace
}  // namespace ombrel
