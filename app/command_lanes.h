#pragma once

#include <functional>
#include <memory>

#include "app/command_thread.h"
#include "base/result.h"

namespace ombrel {

// The queues menu commands wait in. Refresh-mode choices download, so they have a lane
// of their own; 开机自启动 never waits behind a download, nor behind an opener
// of the website that hangs, which has a lane of its own too. Each lane keeps
// its commands in order; the two small lanes start a thread only while they
// have work.
struct CommandLanes {
    // The kinds of command that collapse: a newer one replaces one still waiting.
    static constexpr int kRefreshModeChoice = 1;
    static constexpr int kOpenWebsite = 2;
    // Commands that may wait in a lane; beyond this, clicks are dropped.
    static constexpr std::size_t kBound = 16;

    static Result<std::unique_ptr<CommandLanes>> start();

    // Runs `action` on one of the lanes' threads once everything posted to any
    // lane before it has run.
    void after_all(std::function<void()> action);

    std::unique_ptr<CommandThread> refresh_mode;  // refresh-mode choices and the restore at start
    std::unique_ptr<CommandThread> settings;      // 开机自启动, and what waits for every lane
    std::unique_ptr<CommandThread> website;       // 打开Ombrel壁纸网站
};

}  // namespace ombrel
