#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "state/refresh_mode.h"
#include "wallpaper/pipeline_config.h"

namespace ombrel {

// The error of an update that a newer refresh-mode choice made pointless.
inline constexpr std::string_view kUpdateCancelled = "cancelled: another feed was chosen";

// Whether an update downloads the picture even when it is stored already.
enum class Download { forced, unless_stored };

// Runs whole wallpaper updates against one pipeline and remembers what they did.
class WallpaperUpdater {
public:
    explicit WallpaperUpdater(PipelineConfig config) : config_(std::move(config)) {}
    WallpaperUpdater(const WallpaperUpdater&) = delete;
    WallpaperUpdater& operator=(const WallpaperUpdater&) = delete;

    const PipelineConfig& config() const { return config_; }

    // One whole wallpaper update of a feed (china or global) on behalf of the feed
    // choice `generation`: ask the service, download the picture unless it is
    // cached and the download not forced, then set it on every desktop. A cached
    // picture that this updater has not set with success since (its setting
    // failed, or it was stored before the start) is set without a download; the
    // one it set last is left alone. After a successful set the oldest pictures go
    // while the cache is over its limit. The first update sweeps leftovers of
    // killed writers.
    // Blocks the calling thread for the whole update. Updates are serialised: a
    // second caller waits until the running one ends.
    // Once a newer refresh-mode choice is made the update is cancelled (kUpdateCancelled),
    // its download stopped and its temporary file removed, and it never sets its
    // picture after that.
    Status update_wallpaper(Download download, RefreshMode mode, std::uint64_t generation);

    // Sets the picture this updater set last once more, through the same setter: the
    // desktop changed under it (another Space became active, a display was added) and
    // shows an older picture there. Nothing to do before a picture was set with success
    // or once its file is gone. Waits for a running update, like an update.
    Status reapply_last_picture();

    // A new refresh-mode choice: updates made for earlier ones are cancelled from now on.
    // Callable from any thread; returns the new choice's generation.
    std::uint64_t choose_refresh_mode() { return ++mode_generation_; }
    std::uint64_t mode_generation() const { return mode_generation_.load(); }

private:
    Status update_locked(Download download, RefreshMode mode, std::uint64_t generation);
    bool superseded(std::uint64_t generation) const { return mode_generation_.load() != generation; }
    Status set_picture(const std::string& path, const std::string& file_name);

    PipelineConfig config_;
    // The worker thread and a command may both update at once; one lock for the
    // whole update keeps them from writing the same picture file together.
    std::mutex mutex_;
    bool leftovers_swept_ = false;
    // The path of the picture last set with success, guarded by the lock. A present
    // picture that is not this one was never set, or its setting failed (the setter
    // refused, the program was restarted meanwhile), so a run that is not forced sets
    // it instead of skipping it; a present picture that is this one stays alone, the
    // desktop may have been changed by hand since.
    std::optional<std::string> last_set_picture_;
    std::atomic<std::uint64_t> mode_generation_{0};
};

}  // namespace ombrel
