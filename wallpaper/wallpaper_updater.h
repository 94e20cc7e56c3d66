#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/pipeline_config.h"

namespace ombrel {

// Whether a newer refresh-mode choice has made an update pointless; empty: never.
using CancelCheck = std::function<bool()>;

// Whether an update downloads the picture even when it is stored already.
enum class Download { forced, unless_stored };

// Runs whole wallpaper updates against one pipeline and remembers what they did. One
// caller at a time: the app's feed owner calls it from its one thread, and no lock is held
// across a transfer.
class WallpaperUpdater {
public:
    explicit WallpaperUpdater(PipelineConfig config) : config_(std::move(config)) {}
    WallpaperUpdater(const WallpaperUpdater&) = delete;
    WallpaperUpdater& operator=(const WallpaperUpdater&) = delete;

    const PipelineConfig& config() const { return config_; }

    // One whole wallpaper update of a feed (china or global): ask the service, download the picture unless it is
    // cached and the download not forced, then set it on every desktop. A cached
    // picture that this updater has not set with success since (its setting
    // failed, or it was stored before the start) is set without a download; the
    // one it set last is left alone. After a successful set the oldest pictures go
    // while the cache is over its limit. The first update sweeps leftovers of
    // killed writers.
    // Blocks the calling thread for the whole update.
    // Once `cancelled` says so the update ends with an error of the kind `cancelled`,
    // its download stopped and its temporary file removed, and it never sets its
    // picture after that.
    Status update_wallpaper(Download download, RefreshMode mode, const CancelCheck& cancelled = {});

    // Sets the picture this updater set last once more, through the same setter: the
    // desktop changed under it (another Space became active, a display was added) and
    // shows an older picture there. Only while `chosen_mode`, the mode in effect, is the
    // feed the picture is of does it go back, so nothing with the refresh off, nor for the
    // other feed until its picture is set. Nothing to do before a picture was set with
    // success, after forget_last_picture() or once its file is gone.
    Status reapply_last_picture(RefreshMode chosen_mode);

    // The refresh mode changed: the picture set last is no longer one to put back.
    void forget_last_picture();

private:
    Status update_locked(Download download, RefreshMode mode, const CancelCheck& cancelled);
    Status set_picture(const std::string& path, const std::string& file_name, RefreshMode mode);

    PipelineConfig config_;
    bool leftovers_swept_ = false;
    // The path of the picture last set with success. A present
    // picture that is not this one was never set, or its setting failed (the setter
    // refused, the program was restarted meanwhile), so a run that is not forced sets
    // it instead of skipping it; a present picture that is this one stays alone, the
    // desktop may have been changed by hand since.
    std::optional<std::string> last_set_picture_;
    RefreshMode last_set_mode_ = RefreshMode::none;  // the feed of last_set_picture_
};

}  // namespace ombrel
