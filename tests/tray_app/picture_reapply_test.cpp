#include "tray_app/picture_reapply.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace ombrel {
namespace {

// A desktop setter that counts its calls and can be held inside one.
struct HeldSetter {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool hold = false;

    DesktopPictureSetter function() {
        return [this](const std::string&) {
            std::unique_lock<std::mutex> lock(mutex);
            ++calls;
            changed.notify_all();
            changed.wait(lock, [this] { return !hold; });
            return Status{};
        };
    }
    void wait_for_calls(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= count; }));
    }
    void set_hold(bool held) {
        const std::lock_guard<std::mutex> lock(mutex);
        hold = held;
        changed.notify_all();
    }
};

// Space switches while an update holds the updater's lock (a download, a slow setter): the
// burst is answered by one run once the update is over, not by a run per switch.
TEST(PictureReapply, ABurstOfDesktopChangesDuringAnUpdateMakesOneRun) {
    testing::ensure_logger_installed();
    testing::TempHome home;
    testing::TestService service;
    service.set_route("/pic", {{"body", "picture bytes"}, {"picture", "png"}});
    service.set_route("/today",
                      {{"body", nlohmann::json{{"file_name", "a.jpg"}, {"url", service.url("/pic")}}.dump()}});
    HeldSetter setter;
    PipelineConfig config;
    config.service_base_url = service.base_url();
    config.data_directory = DataDirectory::in_home();
    config.set_wallpaper = setter.function();
    WallpaperUpdater updater(config);
    RefreshModeChoice refresh(RefreshMode::global);
    ASSERT_TRUE(updater.update_wallpaper(Download::forced, RefreshMode::global).ok());

    setter.set_hold(true);
    std::thread update([&] { EXPECT_TRUE(updater.update_wallpaper(Download::forced, RefreshMode::global).ok()); });
    setter.wait_for_calls(2);
    {
        PictureReapply reapply(refresh, updater);
        for (int i = 0; i < 10; ++i) reapply.desktop_changed();
        setter.set_hold(false);
        update.join();
    }  // waits for its thread
    EXPECT_EQ(setter.calls, 3);

    // With the refresh off nothing goes back.
    refresh.state.refresh_mode = RefreshMode::none;
    {
        PictureReapply reapply(refresh, updater);
        reapply.desktop_changed();
    }
    EXPECT_EQ(setter.calls, 3);
}

}  // namespace
}  // namespace ombrel
