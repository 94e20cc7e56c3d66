#include "tray_app/picture_reapply.h"

#include <system_error>
#include <thread>

#include "base/log.h"
#include "platform/this_process.h"

namespace ombrel {

PictureReapply::~PictureReapply() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this] { return !running_; });
}

void PictureReapply::desktop_changed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_ = true;
    if (running_) return;  // the running thread goes round once more
    try {
        platform::start_thread([this] { run(); }).detach();
        running_ = true;
    } catch (const std::system_error& error) {
        pending_ = false;
        LOG_ERROR("Failed to set the wallpaper again after a desktop change: {}", error.what());
    }
}

void PictureReapply::run() {
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!pending_) {
                running_ = false;
                ended_.notify_all();
                return;
            }
        }
        // Asked once the updater's lock is held: changes until then are answered by this
        // run, later ones by the next; and the mode is the one in effect after any update.
        const auto chosen_mode = [this] {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                pending_ = false;
            }
            const std::lock_guard<std::mutex> lock(refresh_.mutex);
            return refresh_.state.refresh_mode;
        };
        if (auto done = wallpaper_.reapply_last_picture(chosen_mode); !done)
            LOG_ERROR("Failed to set the wallpaper again after a desktop change: {}", done.error());
    }
}

}  // namespace ombrel
