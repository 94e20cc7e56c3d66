#include "wallpaper/wallpaper_update.h"

#include <mutex>
#include <optional>

#include "base/log.h"
#include "platform/file_io.h"
#include "platform/free_memory.h"
#include "wallpaper/image_cache.h"
#include "wallpaper/leftover_sweep.h"
#include "wallpaper/log_safe_text.h"
#include "wallpaper/picture_cache_limit.h"
#include "wallpaper/service_client.h"

namespace ombrel {

namespace {

// The worker thread and the main thread may both update at once; one lock for
// the whole update keeps them from writing the same picture file together.
std::mutex& update_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The path of the picture this process last set with success, guarded by the
// update lock. A present picture that is not this one was never set, or its
// setting failed (the setter refused, the program was restarted meanwhile), so
// a run that is not forced sets it instead of skipping it; a present picture
// that is this one stays alone, the desktop may have been changed by hand since.
std::optional<std::string>& last_set_picture() {
    static std::optional<std::string> path;
    return path;
}

enum class Presence { absent, picture, other_entry };

// Whatever entry the name has counts as present. Only a regular file is worth
// handing to the setter again; a directory in its place would fail every cycle.
Presence presence_of(const std::string& path) {
    switch (platform::path_kind(path)) {
        case platform::PathKind::absent: return Presence::absent;
        case platform::PathKind::regular_file: return Presence::picture;
        case platform::PathKind::other: return Presence::other_entry;
    }
    return Presence::other_entry;
}

// Sets the stored picture; after a success the cache is trimmed, never
// removing the picture just set.
Status set_picture(const PipelineConfig& config, const std::string& path, const std::string& file_name) {
    if (!config.set_wallpaper) return make_error("no desktop picture setter configured");
    Status result = config.set_wallpaper(path);
    if (!result) {
        last_set_picture().reset();  // what the desktop shows is no longer known
        return result;
    }
    last_set_picture() = path;
    const std::size_t slash = path.rfind('/');
    limit_picture_cache(path.substr(0, slash == std::string::npos ? 0 : slash), file_name,
                        config.picture_cache_limit_bytes);
    return result;
}

Status update_locked(const PipelineConfig& config, bool force, RefreshMode mode) {
    auto info = fetch_wallpaper_info(config, mode);
    if (!info) return make_error(log_safe_text(info.error()));
    const WallpaperInfo& picture = info.value();

    if (!force) {
        // A failed path lookup counts as absent; the next step asks again and reports it.
        const auto cached = wallpaper_path(picture.file_name);
        const Presence presence = cached ? presence_of(cached.value()) : Presence::absent;
        if (presence != Presence::absent) {
            LOG_INFO("Wallpaper {} already exists, skipping download", picture.file_name);
            if (presence == Presence::other_entry || last_set_picture() == cached.value()) return {};
            return set_picture(config, cached.value(), picture.file_name);
        }
    }

    auto path = wallpaper_path(picture.file_name);
    if (!path) return path.error_record();
    if (auto downloaded = download_image(picture.url, path.value(), config); !downloaded)
        return make_error(log_safe_text(downloaded.error()));
    LOG_INFO("Downloaded wallpaper: {}", picture.file_name);
    return set_picture(config, path.value(), picture.file_name);
}

}  // namespace

Status update_wallpaper(const PipelineConfig& config, bool force, RefreshMode mode) {
    std::lock_guard<std::mutex> lock(update_mutex());
    // Temporary files of killed writers are swept once, before the first update.
    sweep_leftovers_once();
    Status result = update_locked(config, force, mode);
    // The answer's and the transfer's buffers are gone by now; without this
    // their pages could stay resident in an idle program until the next update.
    platform::release_free_memory();
    return result;
}

}  // namespace ombrel
