// Wallpaper updates against a service that answers with hostile or broken data.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/faults/fault_fixture.h"
#include "tests/faults/raw_http_server.h"
#include "tests/support/test_pictures.h"
#include "wallpaper/image_cache.h"
#include "wallpaper/service_client.h"
#include "wallpaper/wallpaper_updater.h"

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
using std::chrono::milliseconds;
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

// The picture goes to disk as it arrives: refusing it at the limit costs a
// small, fixed amount of memory, far below the picture.
TEST_F(HostileServiceTest, AHugePictureIsRefusedAtTheLimitWithoutHoldingItInMemory) {
    const std::string limit_error = "response body exceeds the limit of " + std::to_string(kMaxPictureBytes) + " bytes";
    for (const auto body : {RawHttpServer::Body::announced_10gib, RawHttpServer::Body::endless}) {
        SCOPED_TRACE(body == RawHttpServer::Body::endless ? "endless body" : "10 GiB announced");
        RawHttpServer picture_server(body);
        serve_info("huge.jpg", picture_server.url("/huge.jpg"));
#ifndef OMBREL_UNDER_ASAN
        const long rss_before = peak_rss_kib();
#endif
        const auto started = steady_clock::now();

        auto done = update(Download::unless_stored, RefreshMode::global);

        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), limit_error);
        EXPECT_LT(steady_clock::now() - started, seconds(60));
        // The transfer stops at the limit (plus what was in flight), far short of
        // 10 GiB; an announced length over the limit is refused before the body.
        const std::uint64_t sent_limit = body == RawHttpServer::Body::endless
                                             ? kMaxPictureBytes + std::size_t{64} * 1024 * 1024
                                             : std::size_t{32} * 1024 * 1024;
        EXPECT_LE(picture_server.body_bytes_sent(), sent_limit);
#ifndef OMBREL_UNDER_ASAN  // the sanitizer's quarantine and shadow memory swamp the figure
        const long grown_kib = peak_rss_kib() - rss_before;
        EXPECT_LT(grown_kib, 16L * 1024) << "peak memory grew by " << grown_kib / 1024 << " MiB";
#endif
        expect_nothing_stored();
    }
}

// The body is gathered in pieces when its length is not announced; they must
// join up to exactly the bytes sent.
TEST_F(HostileServiceTest, ALargePictureArrivesWholeWithOrWithoutAnAnnouncedLength) {
    constexpr std::size_t kBytes = std::size_t{3} * 1024 * 1024 + 7;
    std::string pattern(kBytes, '\0');
    for (std::size_t i = 0; i < kBytes; ++i) pattern[i] = static_cast<char>(i % 251);  // the service's pattern
    const std::string expected = whole_png(pattern);
    for (const bool announced : {true, false}) {
        service_->set_route("/pic", {{"body_size", kBytes}, {"picture", "png"}, {"content_length", announced}});
        serve_info("large.jpg", service_->url("/pic"));
        auto done = update(Download::forced, RefreshMode::global);
        ASSERT_TRUE(done.ok()) << done.error();
        EXPECT_TRUE(read_file(home_.data_dir() / "large.jpg") == expected) << "announced: " << announced;
    }
}

// Takes a minute: with the limits the program really uses, a service answer
// that keeps coming (2000 bytes a second, above the low-speed limit) but never
// ends, and a picture that trickles 3 bytes a second, are both given up. The
// two run side by side (updates take turns, so the service is asked directly).
TEST_F(HostileServiceTest, ASlowServiceAnswerOrPictureIsGivenUpWithinAMinute) {
    RawHttpServer slow_service(RawHttpServer::Body::drip, milliseconds(100), 200);
    RawHttpServer picture_server(RawHttpServer::Body::drip, milliseconds(333));
    serve_info("slow.jpg", picture_server.url("/slow.jpg"));
    PipelineConfig slow_service_config = config_;
    slow_service_config.service_base_url = slow_service.url("");
    const auto started = steady_clock::now();

    auto answer =
        std::async(std::launch::async, [&] { return fetch_wallpaper_info(slow_service_config, RefreshMode::global); });
    auto picture = std::async(std::launch::async, [&] { return update(Download::forced, RefreshMode::global); });

    // The picture is written to disk while it arrives.
    std::uintmax_t partial_bytes = 0;
    while (partial_bytes < 3 && picture.wait_for(milliseconds(100)) == std::future_status::timeout) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(home_.data_dir(), error)) {
            const auto size = fs::file_size(entry.path(), error);
            if (!error && entry.path().filename().string().starts_with(".ombrel-download-"))
                partial_bytes = std::max(partial_bytes, size);
        }
    }
    EXPECT_GE(partial_bytes, 3u);

    const auto answer_done = answer.get();
    const Status picture_done = picture.get();
    const auto took = steady_clock::now() - started;
    ASSERT_FALSE(answer_done.ok());
    EXPECT_EQ(answer_done.error(), "the answer did not arrive within 60 seconds");
    ASSERT_FALSE(picture_done.ok());
    EXPECT_EQ(picture_done.error(), "the transfer was slower than 1024 bytes per second for 60 seconds");
    EXPECT_LT(took, seconds(75));
    EXPECT_GE(picture_server.body_bytes_sent(), 3u);
    expect_nothing_stored();
}

// The device identity must not leave in clear text: a service on https that
// redirects to http is not followed, and neither is such a picture URL.
TEST_F(HostileServiceTest, NoRequestFollowsARedirectFromHttpsToHttp) {
    TempDir certs_dir;
    const auto certs = make_test_certificates(certs_dir.path());
    TestService secure(TestService::Options{0, certs.cert_file, certs.key_file});
    config_.service_base_url = secure.base_url();
    config_.ca_file = certs.ca_file;
    auto redirect_to = [](const std::string& url) {
        return nlohmann::json{{"status", 302}, {"headers", nlohmann::json::array({{"Location", url}})}};
    };
    // The plain service would answer both requests, if asked.
    serve_info("today.jpg", service_->url("/pic"));
    service_->set_route("/pic", {{"body", "picture"}});
    secure.set_route("/pic", redirect_to(service_->url("/pic")));

    for (const bool service_redirects : {true, false}) {
        SCOPED_TRACE(service_redirects ? "service request" : "picture request");
        secure.set_route(
            "/today",
            service_redirects
                ? redirect_to(service_->url("/today"))
                : nlohmann::json{
                      {"body", nlohmann::json{{"file_name", "today.jpg"}, {"url", secure.url("/pic")}}.dump()}});
        auto done = update(Download::forced, RefreshMode::global);
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), "refusing a redirect from https to http");
    }
    EXPECT_TRUE(service_->requests().empty());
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
        {"single-instance lock, other case", answer("Instance.Lock"), refused("\"Instance.Lock\"", own)},
        {"partial download", answer(".ombrel-download-1-0"), refused("\".ombrel-download-1-0\"", own)},
        // An overlong "/" must not reach the file system as a slash.
        {"overlong slash", "{\"file_name\": \"..\xc0\xaf.bashrc\", \"url\": \"" + pic + "\"}",
         "response body is not valid UTF-8"},
    };
    service_->set_route("/pic", {{"body", "picture"}});
    for (const Download download : {Download::unless_stored, Download::forced}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (download == Download::forced ? ", forced" : ""));
            serve_answer(c.answer);
            auto done = update(download, RefreshMode::global);
            ASSERT_FALSE(done.ok());
            EXPECT_EQ(done.error(), c.error);
        }
    }
    EXPECT_TRUE(service_->requests_for("/pic").empty());
    expect_nothing_stored();
}

TEST_F(HostileServiceTest, FileNamesPastTheSystemsLimitFailWithItsTextAndTheLongestStillWorks) {
    service_->set_route("/pic", {{"body", "picture"}, {"picture", "png"}});
    for (const std::size_t length : {std::size_t{256}, std::size_t{4096}}) {
        serve_info(std::string(length, 'n'), service_->url("/pic"));
        for (const Download download : {Download::unless_stored, Download::forced}) {
            auto done = update(download, RefreshMode::global);
            ASSERT_FALSE(done.ok()) << length;
            EXPECT_EQ(done.error(), "File name too long") << length;
        }
    }
    expect_nothing_stored();

    // 255 bytes is the longest name the file system takes; storing it must not
    // need a longer one on the way.
    const std::string longest(255, 'l');
    serve_info(longest, service_->url("/pic"));
    auto done = update(Download::forced, RefreshMode::global);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(read_file(home_.data_dir() / longest), whole_png("picture"));
    EXPECT_EQ(stored_names(), (std::set<std::string>{"device_uuid.txt", "stored_pictures.txt", longest}));
}

// A captive portal's login page, an empty answer or a cut-off picture is never
// stored under the picture's name, and the next cycle asks again; a broken file
// an older version stored counts as absent. A whole picture the setter refused
// stays, and is set by the next cycle without a download.
TEST_F(HostileServiceTest, OnlyWholePicturesAreKept) {
    bool setter_refuses = false;
    std::vector<std::string> set_paths;
    config_.set_wallpaper = [&](const std::string& path) -> Status {
        if (setter_refuses) return make_error("the desktop is busy");
        set_paths.push_back(path);
        return {};
    };
    const auto typed = [](nlohmann::json route, const std::string& content_type) {
        route["headers"] = nlohmann::json::array({nlohmann::json::array({"Content-Type", content_type})});
        return route;
    };
    const std::string page = "<html><head><title>Hotel Wi-Fi</title></head><body>Log in</body></html>";
    const std::string picture = whole_png("today's picture");
    const std::string jpeg = whole_jpeg(std::string(3000, 'j'));
    const std::string half_jpeg = jpeg.substr(0, jpeg.size() / 2);
    const nlohmann::json whole_route = {{"body_hex", hex_of(picture)}};
    const std::string not_a_picture = "the answer is not a picture: ";

    struct Case {
        const char* what;
        std::optional<std::string> stored;  // under the picture's name before the cycle
        nlohmann::json route;
        bool setter_refuses;
        std::string error;                 // empty: the cycle succeeds
        std::optional<std::string> kept;   // under the name after the cycle
        std::size_t downloads_next_cycle;  // of the whole picture, once the route serves it
    };
    const Case cases[] = {
        {"captive portal login page", std::nullopt, typed({{"body", page}}, "text/html; charset=utf-8"), false,
         not_a_picture + "text/html, " + std::to_string(page.size()) + " bytes", std::nullopt, 1},
        {"empty answer", std::nullopt, typed({{"body", ""}}, "image/jpeg"), false,
         not_a_picture + "image/jpeg, 0 bytes", std::nullopt, 1},
        {"JPEG cut in half with a matching length", std::nullopt,
         typed({{"body_hex", hex_of(half_jpeg)}}, "image/jpeg"), false,
         not_a_picture + "image/jpeg, " + std::to_string(half_jpeg.size()) + " bytes, a JPEG without its end marker",
         std::nullopt, 1},
        {"whole picture sent as text", std::nullopt, typed(whole_route, "text/plain"), false,
         not_a_picture + "text/plain, " + std::to_string(picture.size()) + " bytes", std::nullopt, 1},
        {"bytes of no picture kind",
         std::nullopt,
         {{"body", "%PDF-1.4"}},
         false,
         not_a_picture + "no Content-Type, 8 bytes",
         std::nullopt,
         1},
        {"login page stored by an older version", page, whole_route, false, "", picture, 0},
        {"whole picture the setter refused", std::nullopt, whole_route, true, "the desktop is busy", picture, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "today-" + std::to_string(++row) + ".jpg";
        const fs::path stored = home_.data_dir() / name;
        if (c.stored) write_file(stored, *c.stored);
        serve_info(name, service_->url("/pic"));
        service_->set_route("/pic", c.route);
        setter_refuses = c.setter_refuses;
        set_paths.clear();

        CapturedStderr log;
        const auto done = update(Download::unless_stored, RefreshMode::global);
        EXPECT_EQ(done.ok() ? "" : done.error(), c.error);
        if (c.stored) {
            EXPECT_NE(log.text().find("WARN - Stored wallpaper " + name + " is not a whole picture (" +
                                      std::to_string(c.stored->size()) + " bytes), downloading it again\n"),
                      std::string::npos)
                << log.text();
        }
        if (c.kept) {
            EXPECT_EQ(read_file(stored), *c.kept);
        } else {
            EXPECT_FALSE(fs::exists(stored));
        }
        EXPECT_EQ(set_paths.empty(), !c.error.empty());
        for (const auto& entry : fs::directory_iterator(home_.data_dir()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".ombrel-download-")) << entry.path();

        // The next cycle, with the network back and the desktop free.
        service_->set_route("/pic", whole_route);
        setter_refuses = false;
        const auto asked_before = service_->requests_for("/pic").size();
        const auto next = update(Download::unless_stored, RefreshMode::global);
        ASSERT_TRUE(next.ok()) << next.error();
        EXPECT_EQ(service_->requests_for("/pic").size() - asked_before, c.downloads_next_cycle);
        EXPECT_EQ(read_file(stored), picture);
        ASSERT_FALSE(set_paths.empty());
        EXPECT_EQ(set_paths.back(), stored.string());
    }
}

}  // namespace
}  // namespace ombrel::testing
