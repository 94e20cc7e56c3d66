#pragma once

#include <condition_variable>
#include <mutex>

#include "tray_app/refresh_mode_choice.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel {

// Puts the chosen feed's last picture back when the desktop changed under it (another
// Space became active, the displays changed). On a thread of its own, not a command
// lane: it may wait for an update's download, and a click must not wait behind it.
// One thread at most, which runs again while changes came since it took the updater's
// lock: a burst of changes during a download or a slow setter makes one more run.
class PictureReapply {
public:
    PictureReapply(RefreshModeChoice& refresh, WallpaperUpdater& wallpaper)
        : refresh_(refresh), wallpaper_(wallpaper) {}
    PictureReapply(const PictureReapply&) = delete;
    PictureReapply& operator=(const PictureReapply&) = delete;
    // Waits for a running thread: it uses this object.
    ~PictureReapply();

    // Callable from any thread.
    void desktop_changed();

private:
    void run();

    RefreshModeChoice& refresh_;
    WallpaperUpdater& wallpaper_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool pending_ = false;  // a change came that no run has answered yet
    bool running_ = false;  // a thread runs
};

}  // namespace ombrel
