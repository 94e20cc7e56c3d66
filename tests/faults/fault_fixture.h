#pragma once

// Shared set-up for the fault tests that run whole wallpaper updates: a home of
// their own with a fixed identity, a fake `osascript` that records its calls, and
// the local test service answering both feeds.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop/setter_osascript.h"
#include "tests/support/fake_program.h"
#include "tests/support/lazy_updater.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"
#include "wallpaper/pipeline_config.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel::testing {

class UpdateFaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }

    void SetUp() override {
        ensure_logger_installed();
        service_->reset();
        config_.service_base_url = service_->base_url();
        config_.data_directory = DataDirectory::in_home();
        config_.set_wallpaper = [](const std::string& path) { return desktop::set_wallpaper(path); };
        std::filesystem::create_directories(home_.data_dir());
        write_file(home_.data_dir() / "device_uuid.txt", kIdentity);
        fakes_.add("osascript", "printf '%s\\n' \"$2\" >> " + shell_quote(setter_calls_.string()));
    }

    // The service names `file_name`, to be fetched from `url`.
    void serve_info(const std::string& file_name, const std::string& url) {
        serve_answer(nlohmann::json{{"file_name", file_name}, {"url", url}}.dump());
    }
    // The answer as raw bytes, so it may hold what is not UTF-8.
    void serve_answer(const std::string& body) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (const unsigned char byte : body) {
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        service_->set_route("/today", {{"body_hex", hex}});
    }

    // The scripts osascript was run with, one a line.
    std::string setter_calls() const {
        return std::filesystem::exists(setter_calls_) ? read_file(setter_calls_) : std::string();
    }
    // Names in the data directory.
    std::set<std::string> stored_names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home_.data_dir()))
            names.insert(entry.path().filename().string());
        return names;
    }

    static constexpr const char* kIdentity = "11111111-2222-4333-8444-555555555555";
    static inline std::unique_ptr<TestService> service_;
    TempHome home_;
    TempDir scratch_;
    std::filesystem::path setter_calls_ = scratch_.path() / "osascript-calls";
    FakePrograms fakes_;
    PipelineConfig config_;
    LazyUpdater lazy_updater_{config_};
    WallpaperUpdater& updater() { return lazy_updater_.get(); }
    Status update(Download download, RefreshMode mode) { return lazy_updater_.update(download, mode); }
};

}  // namespace ombrel::testing
