#include "wallpaper/wallpaper_updater.h"

#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "desktop/setter_osascript.h"
#include "tests/support/fake_program.h"
#include "tests/support/lazy_updater.h"
#include "tests/support/test_env.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_service.h"
#include "wallpaper/picture_record.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::TestService;

std::string setter_script(const std::string& path) {
    return "tell application \"System Events\" to tell every desktop to set picture to \"" + path + "\"";
}

class UpdateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { service_.reset(); }

    void SetUp() override {
        testing::ensure_logger_installed();
        service_->reset();
        config_.service_base_url = service_->base_url();
        config_.data_directory = DataDirectory::in_home();
        config_.set_wallpaper = [](const std::string& path) { return desktop::set_wallpaper(path); };
        fs::create_directories(home_.data_dir());
        testing::write_file(home_.data_dir() / "device_uuid.txt", "test-device");
        fake_setter(0);
        serve_picture("today.jpg", "picture bytes");
    }

    // osascript records each call's arguments, one per line, and exits with `status`.
    void fake_setter(int status) {
        fakes_.add("osascript", "printf '%s\\n' \"$@\" >> " + testing::shell_quote(setter_calls_.string()) +
                                    "\nprintf 'setter failed\\n' >&2\nexit " + std::to_string(status));
    }

    void serve_picture(const std::string& file_name, const std::string& bytes) {
        nlohmann::json info = {{"file_name", file_name}, {"url", service_->url("/pic")}};
        service_->set_route("/today", {{"body", info.dump()}});
        service_->set_route("/zh-cn/today", {{"body", info.dump()}});
        service_->set_route("/pic", {{"body", bytes}, {"picture", "png"}});
    }

    std::string picture_path(const std::string& name = "today.jpg") const { return (home_.data_dir() / name).string(); }
    std::string setter_calls() const {
        return fs::exists(setter_calls_) ? testing::read_file(setter_calls_) : std::string();
    }

    static std::unique_ptr<TestService> service_;
    testing::TempHome home_;
    testing::TempDir scratch_;
    fs::path setter_calls_ = scratch_.path() / "osascript-calls";
    testing::FakePrograms fakes_;
    PipelineConfig config_;
    testing::LazyUpdater lazy_updater_{config_};
    WallpaperUpdater& updater() { return lazy_updater_.get(); }
    Status update(Download download, RefreshMode mode) { return lazy_updater_.update(download, mode); }
};
std::unique_ptr<TestService> UpdateTest::service_;

TEST_F(UpdateTest, AFirstRunDownloadsStoresAndSetsThePicture) {
    testing::CapturedStderr log;
    auto done = update(Download::unless_stored, RefreshMode::global);
    ASSERT_TRUE(done.ok()) << done.error();

    EXPECT_EQ(testing::read_file(picture_path()), testing::whole_png("picture bytes"));
    EXPECT_EQ(setter_calls(), "-e\n" + setter_script(picture_path()) + "\n");
    const std::string text = log.text();
    const auto downloaded = text.find("INFO - Downloaded wallpaper: today.jpg\n");
    const auto set = text.find("INFO - Wallpaper set successfully on macOS\n");
    ASSERT_NE(downloaded, std::string::npos) << text;
    EXPECT_GT(set, downloaded) << text;
    EXPECT_EQ(service_->requests_for("/pic").size(), 1u);
}

TEST_F(UpdateTest, AnUnforcedRunSkipsAnyEntryAlreadyUnderTheName) {
    // Set once, so the unforced runs below find the picture last set.
    serve_picture("today.jpg", "set earlier");
    ASSERT_TRUE(update(Download::forced, RefreshMode::china).ok());
    testing::write_file(picture_path(), testing::whole_png("cached"));
    fs::create_directories(home_.data_dir() / "folder.jpg");
    for (const std::string name : {"today.jpg", "folder.jpg"}) {
        serve_picture(name, "fresh");
        testing::CapturedStderr log;
        auto done = update(Download::unless_stored, RefreshMode::china);
        ASSERT_TRUE(done.ok()) << done.error();
        EXPECT_EQ(log.text(), "INFO - Wallpaper " + name + " already exists, skipping download\n");
    }
    EXPECT_EQ(testing::read_file(picture_path()), testing::whole_png("cached"));
    EXPECT_EQ(service_->requests_for("/zh-cn/today").size(), 3u);
    EXPECT_EQ(service_->requests_for("/pic").size(), 1u);
    EXPECT_EQ(setter_calls(), "-e\n" + setter_script(picture_path()) + "\n");
}

TEST_F(UpdateTest, AnUnforcedRunSetsAPresentPictureThatThisProcessHasNotSet) {
    // Stored by an earlier run of the program, never set since this one started.
    testing::write_file(picture_path("earlier.jpg"), testing::whole_png("stored earlier"));
    serve_picture("earlier.jpg", "never fetched");
    testing::CapturedStderr log;
    auto done = update(Download::unless_stored, RefreshMode::global);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(log.text(),
              "INFO - Wallpaper earlier.jpg already exists, skipping download\n"
              "INFO - Wallpaper set successfully on macOS\n");
    EXPECT_EQ(setter_calls(), "-e\n" + setter_script(picture_path("earlier.jpg")) + "\n");
    EXPECT_EQ(testing::read_file(picture_path("earlier.jpg")), testing::whole_png("stored earlier"));
    EXPECT_TRUE(service_->requests_for("/pic").empty());
}

TEST_F(UpdateTest, AForcedRunRewritesAPresentPictureAndSetsIt) {
    testing::write_file(picture_path(), std::string(500, 'x'));
    auto done = update(Download::forced, RefreshMode::global);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(testing::read_file(picture_path()), testing::whole_png("picture bytes"));
    EXPECT_EQ(setter_calls(), "-e\n" + setter_script(picture_path()) + "\n");

    fs::create_directories(home_.data_dir() / "folder.jpg");
    serve_picture("folder.jpg", "fresh");
    auto onto_directory = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(onto_directory.ok());
    EXPECT_EQ(onto_directory.error(), "Is a directory");
}

TEST_F(UpdateTest, ARefusedFileNameRequestsNoPicture) {
    for (Download download : {Download::unless_stored, Download::forced}) {
        for (const std::string name : {"", ".", "..", "../escape.jpg", "sub/pic.jpg"}) {
            serve_picture(name, "never");
            auto done = update(download, RefreshMode::global);
            ASSERT_FALSE(done.ok()) << name;
            EXPECT_EQ(done.error().rfind("refused wallpaper file name ", 0), 0u) << done.error();
        }
    }
    EXPECT_TRUE(service_->requests_for("/pic").empty());
    EXPECT_FALSE(fs::exists(home_.path() / "escape.jpg"));
    EXPECT_EQ(setter_calls(), "");
}

TEST_F(UpdateTest, PictureFailuresEndTheUpdateWithoutTouchingTheStore) {
    testing::write_file(picture_path(), "yesterday's copy");
    service_->set_route("/pic", {{"status", 404}, {"body", "gone"}});
    auto missing = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "picture request failed with HTTP status 404");
    EXPECT_EQ(testing::read_file(picture_path()), "yesterday's copy");

    nlohmann::json relative = {{"file_name", "relative.jpg"}, {"url", "/pic"}};
    service_->set_route("/today", {{"body", relative.dump()}});
    auto unresolved = update(Download::unless_stored, RefreshMode::global);
    ASSERT_FALSE(unresolved.ok());
    EXPECT_FALSE(fs::exists(picture_path("relative.jpg")));
    EXPECT_EQ(setter_calls(), "");
}

TEST_F(UpdateTest, AServiceFailureEndsTheUpdateBeforeAnyDownload) {
    service_->set_route("/today", {{"body", R"({"file_name":"x.jpg"})"}});
    auto done = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "missing field `url` at line 1 column 21");
    EXPECT_TRUE(service_->requests_for("/pic").empty());
}

TEST_F(UpdateTest, ASetterFailureIsRetriedByLaterRunsWithoutADownload) {
    fake_setter(1);
    auto failed = update(Download::forced, RefreshMode::global);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Failed to set wallpaper on macOS: setter failed\n");
    EXPECT_EQ(testing::read_file(picture_path()), testing::whole_png("picture bytes"));

    // Still refused: each cycle tries the setter again, with no download.
    auto refused_again = update(Download::unless_stored, RefreshMode::global);
    ASSERT_FALSE(refused_again.ok());
    EXPECT_EQ(refused_again.error(), "Failed to set wallpaper on macOS: setter failed\n");

    fake_setter(0);
    {
        testing::CapturedStderr log;
        auto later = update(Download::unless_stored, RefreshMode::global);
        ASSERT_TRUE(later.ok()) << later.error();
        EXPECT_EQ(log.text(),
                  "INFO - Wallpaper today.jpg already exists, skipping download\n"
                  "INFO - Wallpaper set successfully on macOS\n");
    }
    // Set now: later cycles leave the desktop alone, even if the user changed it by hand.
    testing::CapturedStderr log;
    auto next = update(Download::unless_stored, RefreshMode::global);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(log.text(), "INFO - Wallpaper today.jpg already exists, skipping download\n");

    const std::string one_call = "-e\n" + setter_script(picture_path()) + "\n";
    EXPECT_EQ(setter_calls(), one_call + one_call + one_call);
    EXPECT_EQ(service_->requests_for("/pic").size(), 1u);
}

TEST_F(UpdateTest, AFailedSetterMakesTheNextRunSetEvenThePictureSetBefore) {
    ASSERT_TRUE(update(Download::forced, RefreshMode::global).ok());
    fake_setter(1);
    ASSERT_FALSE(update(Download::forced, RefreshMode::global).ok());
    fake_setter(0);
    testing::CapturedStderr log;
    ASSERT_TRUE(update(Download::unless_stored, RefreshMode::global).ok());
    EXPECT_EQ(log.text(),
              "INFO - Wallpaper today.jpg already exists, skipping download\n"
              "INFO - Wallpaper set successfully on macOS\n");
}

// Another Space or a new display shows an older picture: the last one set goes on it again, without
// asking the service; nothing before a picture was set, after its file went, or after a refusal.
TEST_F(UpdateTest, TheLastPictureSetIsSetAgainWhenTheDesktopChanges) {
    ASSERT_TRUE(updater().reapply_last_picture(RefreshMode::global).ok());
    EXPECT_EQ(setter_calls(), "");

    ASSERT_TRUE(update(Download::forced, RefreshMode::global).ok());
    const std::size_t service_requests = service_->requests_for("/today").size();
    ASSERT_TRUE(updater().reapply_last_picture(RefreshMode::global).ok());
    const std::string one_call = "-e\n" + setter_script(picture_path()) + "\n";
    EXPECT_EQ(setter_calls(), one_call + one_call);
    EXPECT_EQ(service_->requests_for("/today").size(), service_requests);

    fake_setter(1);
    const auto refused = updater().reapply_last_picture(RefreshMode::global);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Failed to set wallpaper on macOS: setter failed\n");
    fake_setter(0);
    ASSERT_TRUE(updater().reapply_last_picture(RefreshMode::global).ok());  // no longer known to be on the desktop
    EXPECT_EQ(setter_calls(), one_call + one_call + one_call);

    ASSERT_TRUE(update(Download::forced, RefreshMode::global).ok());
    fs::remove(picture_path());
    ASSERT_TRUE(updater().reapply_last_picture(RefreshMode::global).ok());
    EXPECT_EQ(setter_calls(), one_call + one_call + one_call + one_call);
}

// Only the chosen feed's own picture goes back: not with the refresh off, not for the other
// feed before its picture is set, and not once the mode changed.
TEST_F(UpdateTest, OnlyThePictureOfTheChosenFeedIsSetAgain) {
    ASSERT_TRUE(update(Download::forced, RefreshMode::global).ok());
    const std::string after_update = setter_calls();
    for (const RefreshMode other : {RefreshMode::none, RefreshMode::china}) {
        ASSERT_TRUE(updater().reapply_last_picture(other).ok());
        EXPECT_EQ(setter_calls(), after_update) << to_text(other);
    }
    updater().forget_last_picture();
    ASSERT_TRUE(updater().reapply_last_picture(RefreshMode::global).ok());
    EXPECT_EQ(setter_calls(), after_update);
}

TEST_F(UpdateTest, ASuccessfulSetRemovesTheOldestPicturesBeyondTheCacheLimit) {
    // Room for the new picture and one of the two older ones.
    config_.picture_cache_limit_bytes = testing::whole_png(std::string(40, 'n')).size() + 40;
    const auto now = fs::file_time_type::clock::now();
    const auto add = [&](const std::string& name, int hours_ago) {
        testing::write_file(picture_path(name), std::string(40, 'o'));
        fs::last_write_time(picture_path(name), now - std::chrono::hours(hours_ago));
    };
    add("oldest.jpg", 48);
    add("older.jpg", 24);
    const std::string dir = home_.data_dir().string();
    record_stored_picture(dir, "oldest.jpg");
    record_stored_picture(dir, "older.jpg");
    // Not stored by this program: neither counted nor removed, however old. (A version before the
    // record stored pictures under such names too; they stay.)
    add("holiday.jpg", 96);
    add("notes.txt", 96);
    testing::write_file(picture_path("config.json"), std::string(500, ' '));
    fs::last_write_time(picture_path("config.json"), now - std::chrono::hours(72));

    // A failed set trims nothing.
    serve_picture("new.jpg", std::string(40, 'n'));
    fake_setter(1);
    ASSERT_FALSE(update(Download::forced, RefreshMode::global).ok());
    EXPECT_TRUE(fs::exists(picture_path("oldest.jpg")));

    fake_setter(0);
    testing::CapturedStderr log;
    auto done = update(Download::forced, RefreshMode::global);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(log.text(),
              "INFO - Downloaded wallpaper: new.jpg\n"
              "INFO - Wallpaper set successfully on macOS\n"
              "INFO - Removed old wallpaper oldest.jpg\n");
    EXPECT_FALSE(fs::exists(picture_path("oldest.jpg")));
    for (const std::string name : {"older.jpg", "new.jpg", "holiday.jpg", "notes.txt", "config.json"})
        EXPECT_TRUE(fs::exists(picture_path(name))) << name;
    const PictureRecord record = read_picture_record(dir);
    EXPECT_EQ(record.stored, (std::set<std::string>{"new.jpg", "older.jpg"}));
    EXPECT_EQ(record.on_desktop, "new.jpg");
}

TEST_F(UpdateTest, ARemovedDataDirectoryIsRecreatedAndThePictureFetchedAgain) {
    ASSERT_TRUE(update(Download::unless_stored, RefreshMode::global).ok());
    fs::remove_all(home_.data_dir());
    auto again = update(Download::unless_stored, RefreshMode::global);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(testing::read_file(picture_path()), testing::whole_png("picture bytes"));
    EXPECT_EQ(service_->requests_for("/pic").size(), 2u);
}

// A newer feed choice cancels what an earlier one still has running, and an
// update made for a superseded choice never sets its picture: whether it was
// cancelled mid-download, or only found out once its turn came.
TEST_F(UpdateTest, ANewerFeedChoiceCancelsTheUpdatesOfEarlierOnes) {
    service_->set_route("/pic", {{"body_size", 4096}, {"drip", 0.01}});
    std::atomic<int> choice{1};
    const auto made_for = [&choice](int made) -> CancelCheck { return [&choice, made] { return choice != made; }; };
    Status first;
    std::thread running([&] { first = updater().update_wallpaper(Download::forced, RefreshMode::china, made_for(1)); });
    // Waits for the picture to be on its way before the next choice comes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto partial_exists = [&] {
        for (const auto& entry : fs::directory_iterator(home_.data_dir()))
            if (entry.path().filename().string().starts_with(".ombrel-download-")) return true;
        return false;
    };
    while (!partial_exists() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(partial_exists());

    const auto chosen = std::chrono::steady_clock::now();
    choice = 2;
    running.join();
    EXPECT_LT(std::chrono::steady_clock::now() - chosen, std::chrono::milliseconds(1500));
    ASSERT_FALSE(first.ok());
    EXPECT_TRUE(first.cancelled()) << first.error();
    EXPECT_FALSE(partial_exists()) << "the cancelled download's temporary file is gone";
    EXPECT_FALSE(fs::exists(picture_path()));

    // A stale worker's update, run after the newer choice: nothing is asked or set.
    const auto asked = service_->requests_for("/today").size();
    const auto stale = updater().update_wallpaper(Download::unless_stored, RefreshMode::global, made_for(1));
    EXPECT_TRUE(stale.cancelled());
    EXPECT_EQ(service_->requests_for("/today").size(), asked);
    EXPECT_EQ(setter_calls(), "");

    // The current choice goes through.
    service_->set_route("/pic", {{"body", "picture bytes"}, {"picture", "png"}});
    ASSERT_TRUE(updater().update_wallpaper(Download::forced, RefreshMode::global, made_for(2)).ok());
    EXPECT_EQ(setter_calls(), "-e\n" + setter_script(picture_path()) + "\n");
}

}  // namespace
}  // namespace ombrel
