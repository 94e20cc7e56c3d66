#include "wallpaper/service_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace ombrel {
namespace {

using testing::TestService;

const char* kGoodBody = R"({"file_name":"pic.jpg","url":"https://pictures.example/pic.jpg"})";

class ServiceClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }
    void SetUp() override {
        testing::ensure_logger_installed();
        service_->reset();
        std::filesystem::create_directories(home_.data_dir());
        config_.service_base_url = service_->base_url();
        config_.data_directory = DataDirectory::in_home();
    }
    void write_identity(const std::string& text) { testing::write_file(home_.data_dir() / "device_uuid.txt", text); }

    static std::unique_ptr<TestService> service_;
    testing::TempHome home_;
    PipelineConfig config_;
};
std::unique_ptr<TestService> ServiceClientTest::service_;

TEST_F(ServiceClientTest, EachFeedAsksItsPathWithExactlyTheTwoProgramHeaders) {
    service_->set_route("/zh-cn/today", {{"body", R"({"file_name":"cn.jpg","url":"u-cn"})"}});
    service_->set_route("/today", {{"body", R"({"file_name":"en.jpg","url":"u-en"})"}});
    write_identity("  0f1e2d3c-aaaa-4bbb-8ccc-123456789abc\n");

    auto china = fetch_wallpaper_info(config_, RefreshMode::china);
    ASSERT_TRUE(china.ok()) << china.error();
    EXPECT_EQ(china.value(), (WallpaperInfo{"cn.jpg", "u-cn"}));
    auto global = fetch_wallpaper_info(config_, RefreshMode::global);
    ASSERT_TRUE(global.ok()) << global.error();
    EXPECT_EQ(global.value(), (WallpaperInfo{"en.jpg", "u-en"}));

    const auto seen = service_->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/zh-cn/today");
    EXPECT_EQ(seen[1].path, "/today");
    for (const auto& request : seen) {
        EXPECT_EQ(request.method, "GET");
        std::set<std::string> names;
        for (const auto& header : request.headers) names.insert(header.first);
        EXPECT_EQ(names, (std::set<std::string>{"Host", "client-version", "client-device-uuid"}));
        EXPECT_EQ(request.header_values("client-version"), std::vector<std::string>{"0.1.0"});
        EXPECT_EQ(request.header_values("client-device-uuid"),
                  std::vector<std::string>{"0f1e2d3c-aaaa-4bbb-8ccc-123456789abc"});
    }
}

TEST_F(ServiceClientTest, SendsTheIdentityAsTheFileHoldsItNow) {
    service_->set_route("/today", {{"body", kGoodBody}});
    write_identity("first");
    ASSERT_TRUE(fetch_wallpaper_info(config_, RefreshMode::global).ok());
    write_identity("ABC");
    ASSERT_TRUE(fetch_wallpaper_info(config_, RefreshMode::global).ok());
    write_identity("");
    ASSERT_TRUE(fetch_wallpaper_info(config_, RefreshMode::global).ok());

    const auto seen = service_->requests_for("/today");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].header_values("client-device-uuid"), std::vector<std::string>{"first"});
    EXPECT_EQ(seen[1].header_values("client-device-uuid"), std::vector<std::string>{"ABC"});
    EXPECT_EQ(seen[2].header_values("client-device-uuid"), std::vector<std::string>{""});
}

TEST_F(ServiceClientTest, AnIdentityFailureSendsNoRequest) {
    service_->set_route("/today", {{"body", kGoodBody}});
    testing::ScopedEnv no_home("HOME", std::nullopt);
    config_.data_directory = DataDirectory::in_home();
    auto info = fetch_wallpaper_info(config_, RefreshMode::global);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error(), "environment variable not found");
    EXPECT_TRUE(service_->requests().empty());
}

TEST_F(ServiceClientTest, TakesTheBodyWhateverTheStatus) {
    service_->set_route("/today", {{"status", 500}, {"body", kGoodBody}});
    auto info = fetch_wallpaper_info(config_, RefreshMode::global);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info.value().file_name, "pic.jpg");

    service_->set_route("/today", {{"status", 404}, {"body", "<html>not found</html>"}});
    auto page = fetch_wallpaper_info(config_, RefreshMode::global);
    ASSERT_FALSE(page.ok());
    EXPECT_NE(page.error().find("syntax error"), std::string::npos) << page.error();
}

TEST_F(ServiceClientTest, RefusesAnswersThatAreNotUtf8OrTooLarge) {
    service_->set_route("/today", {{"body_hex", "7b226669ff"}});
    auto binary = fetch_wallpaper_info(config_, RefreshMode::global);
    ASSERT_FALSE(binary.ok());
    EXPECT_EQ(binary.error(), "response body is not valid UTF-8");

    service_->set_route("/today", {{"body_size", kMaxServiceAnswerBytes + 1}, {"content_length", false}});
    auto huge = fetch_wallpaper_info(config_, RefreshMode::global);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error(), "response body exceeds the limit of 1048576 bytes");
}

TEST_F(ServiceClientTest, FailsWithTheClientsTextWhenTheServiceIsUnreachable) {
    config_.service_base_url = "http://127.0.0.1:1";
    auto info = fetch_wallpaper_info(config_, RefreshMode::china);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().rfind("Couldn't connect to server", 0), 0u) << info.error();
}

TEST(ServiceClientTlsTest, TalksToAnHttpsServiceThroughTheConfiguredCa) {
    testing::ensure_logger_installed();
    testing::TempHome home;
    testing::TempDir certs_dir;
    const auto certs = testing::make_test_certificates(certs_dir.path());
    TestService service(TestService::Options{0, certs.cert_file, certs.key_file});
    service.set_route("/today", {{"body", kGoodBody}});

    PipelineConfig config;
    config.service_base_url = service.base_url();
    config.data_directory = DataDirectory::in_home();
    config.ca_file = certs.ca_file;
    testing::CapturedStderr log;
    auto info = fetch_wallpaper_info(config, RefreshMode::global);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info.value().url, "https://pictures.example/pic.jpg");
    // The first request of an installation creates its identity and sends it.
    const std::string identity = testing::read_file(home.data_dir() / "device_uuid.txt");
    EXPECT_EQ(identity.size(), 36u);
    EXPECT_NE(log.text().find("INFO - Created new UUID: " + identity + "\n"), std::string::npos) << log.text();
    EXPECT_EQ(service.requests_for("/today").at(0).header_values("client-device-uuid"),
              std::vector<std::string>{identity});
}

}  // namespace
}  // namespace ombrel
