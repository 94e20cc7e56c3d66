// Wallpaper updates against a service that answers with hostile or broken data.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/faults/fault_fixture.h"
#include "tests/faults/raw_http_server.h"
#include "wallpaper/image_cache.h"
#include "wallpaper/wallpaper_update.h"

#if defined(__SANITIZE_ADDRESS__)
#define OMBREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBREL_UNDER_ASAN 1
#endif
#endif

namespace ombrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::steady_clock;

[[maybe_unused]] long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class HostileServiceTest : public UpdateFaultTest {
protected:
    // After a refused update: the identity file alone in the data directory,
    // nothing beside it in the home, and no desktop set.
    void expect_nothing_stored() const {
        EXPECT_EQ(stored_names(), std::set<std::string>{"device_uuid.txt"});
        EXPECT_EQ(read_file(home_.data_dir() / "device_uuid.txt"), kIdentity);
        EXPECT_EQ(std::distance(fs::directory_iterator(home_.path()), fs::directory_iterator()), 1);
        EXPECT_EQ(setter_calls(), "");
    }
};

TEST_F(HostileServiceTest, AHugePictureIsRefusedAtTheLimitWithoutHoldingMoreThanTheLimit) {
    const std::string limit_error = "response body exceeds the limit of " + std::to_string(kMaxPictureBytes) + " bytes";
    for (const auto body : {RawHttpServer::Body::announced_10gib, RawHttpServer::Body::endless}) {
        SCOPED_TRACE(body == RawHttpServer::Body::endless ? "endless body" : "10 GiB announced");
        RawHttpServer picture_server(body);
        serve_info("huge.jpg", picture_server.url("/huge.jpg"));
#ifndef OMBREL_UNDER_ASAN
        const long rss_before = peak_rss_kib();
#endif
        const auto started = steady_clock::now();

        auto done = update_wallpaper(config_, false, RefreshMode::global);

        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), limit_error);
        EXPECT_LT(steady_clock::now() - started, seconds(60));
        // The transfer stops at the limit (plus what was in flight), far short of 10 GiB.
        EXPECT_LE(picture_server.body_bytes_sent(), kMaxPictureBytes + std::size_t{64} * 1024 * 1024);
#ifndef OMBREL_UNDER_ASAN  // the sanitizer's quarantine and shadow memory swamp the figure
        const long grown_kib = peak_rss_kib() - rss_before;
        EXPECT_LT(grown_kib, static_cast<long>(kMaxPictureBytes / 1024) + 64L * 1024)
            << "peak memory grew by " << grown_kib / 1024 << " MiB";
#endif
        expect_nothing_stored();
    }
}

// The body is gathered in pieces when its length is not announced; they must
// join up to exactly the bytes sent.
TEST_F(HostileServiceTest, ALargePictureArrivesWholeWithOrWithoutAnAnnouncedLength) {
    constexpr std::size_t kBytes = std::size_t{3} * 1024 * 1024 + 7;
    std::string expected(kBytes, '\0');
    for (std::size_t i = 0; i < kBytes; ++i) expected[i] = static_cast<char>(i % 251);  // the service's pattern
    for (const bool announced : {true, false}) {
        service_->set_route("/pic", {{"body_size", kBytes}, {"content_length", announced}});
        serve_info("large.jpg", service_->url("/pic"));
        auto done = update_wallpaper(config_, true, RefreshMode::global);
        ASSERT_TRUE(done.ok()) << done.error();
        EXPECT_TRUE(read_file(home_.data_dir() / "large.jpg") == expected) << "announced: " << announced;
    }
}

// Takes a minute: the download must give up on its own, with the settings the
// program really uses, on a server that keeps the connection alive with a byte
// now and then.
TEST_F(HostileServiceTest, APictureThatDripsOneBytePerMinuteIsAbandoned) {
    RawHttpServer picture_server(RawHttpServer::Body::drip, seconds(60));
    serve_info("slow.jpg", picture_server.url("/slow.jpg"));
    const auto started = steady_clock::now();

    auto done = update_wallpaper(config_, true, RefreshMode::global);

    const auto took = steady_clock::now() - started;
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().rfind("Timeout was reached", 0), 0u) << done.error();
    EXPECT_LT(took, seconds(90));
    EXPECT_GE(picture_server.body_bytes_sent(), 1u);
    expect_nothing_stored();
}

TEST_F(HostileServiceTest, HostileFileNamesAreRefusedBeforeAnyDownload) {
    struct Case {
        const char* what;
        std::string answer;  // the service's whole answer body
        std::string error;
    };
    const std::string pic = service_->url("/pic");
    auto answer = [&](const std::string& name) { return nlohmann::json{{"file_name", name}, {"url", pic}}.dump(); };
    auto refused = [](const std::string& shown, const std::string& why) {
        return "refused wallpaper file name " + shown + ": " + why;
    };
    const std::string not_plain = "it must be one plain path component";
    const std::string own = "it names one of the program's own files";
    const Case cases[] = {
        {"NUL", R"({"file_name": "x.jpg\u0000.txt", "url": ")" + pic + "\"}", refused("\"x.jpg\\x00.txt\"", not_plain)},
        {"parent", answer(".."), refused("\"..\"", not_plain)},
        {"climbing path", answer("../../.bashrc"), refused("\"../../.bashrc\"", not_plain)},
        {"absolute path", answer("/etc/passwd"), refused("\"/etc/passwd\"", not_plain)},
        {"settings file", answer("config.json"), refused("\"config.json\"", own)},
        {"identity file, other case", answer("Device_UUID.TXT"), refused("\"Device_UUID.TXT\"", own)},
        {"settings file, long s", answer("config.j\u017Fon"), refused("\"config.j\\xc5\\xbfon\"", own)},
        {"partial download", answer(".ombrel-download-1-0"), refused("\".ombrel-download-1-0\"", own)},
        // An overlong "/" must not reach the file system as a slash.
        {"overlong slash", "{\"file_name\": \"..\xc0\xaf.bashrc\", \"url\": \"" + pic + "\"}",
         "response body is not valid UTF-8"},
    };
    service_->set_route("/pic", {{"body", "picture"}});
    for (const bool force : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (force ? ", forced" : ""));
            serve_answer(c.answer);
            auto done = update_wallpaper(config_, force, RefreshMode::global);
            ASSERT_FALSE(done.ok());
            EXPECT_EQ(done.error(), c.error);
        }
    }
    EXPECT_TRUE(service_->requests_for("/pic").empty());
    expect_nothing_stored();
}

TEST_F(HostileServiceTest, FileNamesPastTheSystemsLimitFailWithItsTextAndTheLongestStillWorks) {
    service_->set_route("/pic", {{"body", "picture"}});
    for (const std::size_t length : {std::size_t{256}, std::size_t{4096}}) {
        serve_info(std::string(length, 'n'), service_->url("/pic"));
        for (const bool force : {false, true}) {
            auto done = update_wallpaper(config_, force, RefreshMode::global);
            ASSERT_FALSE(done.ok()) << length;
            EXPECT_EQ(done.error(), "File name too long") << length;
        }
    }
    expect_nothing_stored();

    // 255 bytes is the longest name the file system takes; storing it must not
    // need a longer one on the way.
    const std::string longest(255, 'l');
    serve_info(longest, service_->url("/pic"));
    auto done = update_wallpaper(config_, true, RefreshMode::global);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(read_file(home_.data_dir() / longest), "picture");
    EXPECT_EQ(stored_names(), (std::set<std::string>{"device_uuid.txt", longest}));
}

// The picture is stored and handed on as it came: nothing checks that it is an
// image, so the desktop setter is the first to see what it is.
TEST_F(HostileServiceTest, APictureThatIsNotAnImageIsStoredAndHandedToTheSetterAsItCame) {
    const std::string page = "<html><body>Service unavailable</body></html>";
    service_->set_route(
        "/pic",
        {{"body", page}, {"headers", nlohmann::json::array({nlohmann::json::array({"Content-Type", "text/html"})})}});
    serve_info("today.jpg", service_->url("/pic"));

    auto done = update_wallpaper(config_, false, RefreshMode::global);

    ASSERT_TRUE(done.ok()) << done.error();
    const fs::path stored = home_.data_dir() / "today.jpg";
    EXPECT_EQ(read_file(stored), page);
    EXPECT_EQ(setter_calls(), "tell application \"System Events\" to tell every desktop to set picture to \"" +
                                  stored.string() + "\"\n");
}

}  // namespace
}  // namespace ombrel::testing
