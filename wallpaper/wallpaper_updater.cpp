#include "wallpaper/wallpaper_updater.h"

#include <optional>

#include "base/log.h"
#include "platform/directory_files.h"
#include "platform/file_io.h"
#include "platform/this_process.h"
#include "wallpaper/image_cache.h"
#include "wallpaper/leftover_sweep.h"
#include "wallpaper/log_safe_text.h"
#include "wallpaper/picture_cache_limit.h"
#include "wallpaper/picture_record.h"
#include "wallpaper/service_client.h"
#include "wallpaper/whole_picture.h"

namespace ombrel {

namespace {

// Whether the stored file is a whole picture. One that cannot be read is
// taken as it is; the setter will say what is wrong with it.
bool stored_picture_is_whole(const std::string& path, const std::string& file_name) {
    PictureStructure structure;
    const Status read = platform::read_file_pieces(path, [&structure](std::string_view piece) {
        structure.append(piece);
        return true;
    });
    if (!read) return true;
    const auto problem = why_not_a_picture(std::nullopt, structure);
    if (!problem) return true;
    LOG_WARN("Stored wallpaper {} is not a whole picture ({}), downloading it again", file_name, *problem);
    return false;
}

}  // namespace

// Sets the stored picture; after a success the cache is trimmed, never
// removing the picture just set.
Status WallpaperUpdater::set_picture(const std::string& path, const std::string& file_name, RefreshMode mode) {
    if (!config_.set_wallpaper) return make_error("no desktop picture setter configured");
    Status result = config_.set_wallpaper(path);
    if (!result) {
        last_set_picture_.reset();  // what the desktop shows is no longer known
        return result;
    }
    last_set_picture_ = path;
    last_set_mode_ = mode;
    const std::size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash == std::string::npos ? 0 : slash);
    // Across runs too, the trim never takes the picture on the desktop.
    record_desktop_picture(dir, file_name);
    limit_picture_cache(dir, file_name, config_.picture_cache_limit_bytes);
    return result;
}

Status WallpaperUpdater::reapply_last_picture(RefreshMode mode) {
    if (mode == RefreshMode::none || mode != last_set_mode_) return {};
    if (!last_set_picture_ || platform::entry_kind(*last_set_picture_) == platform::EntryKind::absent) return {};
    if (!config_.set_wallpaper) return make_error("no desktop picture setter configured");
    Status result = config_.set_wallpaper(*last_set_picture_);
    if (!result) last_set_picture_.reset();  // as after a failed update: the next cycle sets it again
    return result;
}

void WallpaperUpdater::forget_last_picture() {
    last_set_picture_.reset();
    last_set_mode_ = RefreshMode::none;
}

namespace {

AppError cancelled_update() { return make_cancelled("cancelled: another feed was chosen"); }

}  // namespace

Status WallpaperUpdater::update_locked(Download download, RefreshMode mode, const CancelCheck& cancelled) {
    const auto superseded = [&cancelled] { return cancelled && cancelled(); };
    if (superseded()) return cancelled_update();
    PipelineConfig config = config_;
    if (cancelled) config.cancelled = cancelled;
    auto info = fetch_wallpaper_info(config, mode);
    if (superseded()) return cancelled_update();
    // Made safe for the log, its kind kept: whether the network was missing is decided by the HTTP client.
    if (!info) return AppError(log_safe_text(info.error()), info.error_kind());
    const WallpaperInfo& picture = info.value();

    if (download == Download::unless_stored) {
        // A failed path lookup counts as absent; the next step asks again and reports it.
        const auto cached = wallpaper_path(config_.data_directory, picture.file_name);
        // Whatever entry the name has counts as present. Only a regular file is worth
        // handing to the setter again; a directory in its place would fail every cycle.
        auto kind = cached ? platform::entry_kind(cached.value()) : platform::EntryKind::absent;
        // A broken file stored by an older version (a login page, a cut-off download) is fetched again.
        if (kind == platform::EntryKind::regular_file && !stored_picture_is_whole(cached.value(), picture.file_name))
            kind = platform::EntryKind::absent;
        if (kind != platform::EntryKind::absent) {
            LOG_INFO("Wallpaper {} already exists, skipping download", picture.file_name);
            if (kind == platform::EntryKind::other || last_set_picture_ == cached.value()) return {};
            if (superseded()) return cancelled_update();
            return set_picture(cached.value(), picture.file_name, mode);
        }
    }

    auto path = wallpaper_path(config_.data_directory, picture.file_name);
    if (!path) return path.error_record();
    auto downloaded = download_image(picture.url, path.value(), config);
    if (config_.storage_outcome && !downloaded.cancelled()) config_.storage_outcome(downloaded);
    // Updates run one at a time: no update of a newer choice can have set its picture yet.
    if (superseded()) return cancelled_update();
    if (!downloaded) {
        // A forced run that cannot store the picture again (a full disk, a read-only folder, …) still has the
        // whole copy stored under its name: that one is today's picture too.
        if (download == Download::forced && platform::entry_kind(path.value()) == platform::EntryKind::regular_file &&
            stored_picture_is_whole(path.value(), picture.file_name)) {
            LOG_WARN("Failed to download wallpaper {} again: {}; setting the stored one", picture.file_name,
                     log_safe_text(downloaded.error()));
            return set_picture(path.value(), picture.file_name, mode);
        }
        return AppError(log_safe_text(downloaded.error()), downloaded.error_kind());
    }
    LOG_INFO("Downloaded wallpaper: {}", picture.file_name);
    return set_picture(path.value(), picture.file_name, mode);
}

Status WallpaperUpdater::update_wallpaper(Download download, RefreshMode mode, const CancelCheck& cancelled) {
    // Temporary files of killed writers are swept once, before the first update.
    if (!leftovers_swept_) {
        leftovers_swept_ = true;
        sweep_leftovers(config_.data_directory);
    }
    Status result = update_locked(download, mode, cancelled);
    // The answer's and the transfer's buffers are gone by now; without this
    // their pages could stay resident in an idle program until the next update.
    platform::release_free_memory();
    return result;
}

}  // namespace ombrel
