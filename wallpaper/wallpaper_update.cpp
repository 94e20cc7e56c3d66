#include "wallpaper/wallpaper_update.h"

#include <sys/stat.h>

#include <mutex>

#include "base/log.h"
#include "platform/free_memory.h"
#include "wallpaper/image_cache.h"
#include "wallpaper/service_client.h"

namespace ombrel {

namespace {

// The worker thread and the main thread may both update at once; one lock for
// the whole update keeps them from writing the same picture file together.
std::mutex& update_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool picture_present(const std::string& file_name) {
    auto path = wallpaper_path(file_name);
    if (!path) return false;  // the next step asks again and reports the failure
    struct stat info {};
    return ::stat(path.value().c_str(), &info) == 0;
}

Status update_locked(const PipelineConfig& config, bool force, RefreshMode mode) {
    auto info = fetch_wallpaper_info(config, mode);
    if (!info) return make_error(info.error());
    const WallpaperInfo& picture = info.value();

    if (!force && picture_present(picture.file_name)) {
        LOG_INFO("Wallpaper {} already exists, skipping download", picture.file_name);
        return {};
    }

    auto path = wallpaper_path(picture.file_name);
    if (!path) return make_error(path.error());
    if (auto downloaded = download_image(picture.url, path.value(), config); !downloaded) return downloaded;
    LOG_INFO("Downloaded wallpaper: {}", picture.file_name);

    if (!config.set_wallpaper) return make_error("no desktop picture setter configured");
    return config.set_wallpaper(path.value());
}

}  // namespace

Status update_wallpaper(const PipelineConfig& config, bool force, RefreshMode mode) {
    std::lock_guard<std::mutex> lock(update_mutex());
    Status result = update_locked(config, force, mode);
    // The picture's buffer is gone by now; without this its pages could stay
    // resident in an idle program until the next download.
    platform::release_free_memory();
    return result;
}

}  // namespace ombrel
