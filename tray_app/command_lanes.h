#pragma once

#include <functional>
#include <memory>

#include "base/result.h"
#include "tray_app/command_thread.h"

namespace ombrel {

// Where a chosen item's command runs. Each queue keeps its commands in order;
// the queues let a click that downloads nothing go ahead of a download.
enum class Lane {
    // Refresh-mode choices and the restore at start: they download, and a newer choice
    // replaces one still waiting.
    refresh_mode,
    // 开机自启动.
    settings,
    // 打开Ombrel壁纸网站, whose opener may hang; a click replaces one still waiting.
    website,
    // At once on the loop's thread, whatever command runs; a shell whose input is a
    // script (Backend::quit_waits_for_commands) runs it after every queued command.
    loop_thread,
};

// The queues menu commands wait in. Refresh-mode choices download, so they have a lane
// of their own; 开机自启动 never waits behind a download, nor behind an opener
// of the website that hangs, which has a lane of its own too. Each lane keeps
// its commands in order; the two small lanes start a thread only while they
// have work.
struct CommandLanes {
    // Commands that may wait in a lane; beyond this, clicks are dropped.
    static constexpr std::size_t kBound = 16;

    static Result<std::unique_ptr<CommandLanes>> start();
    // For tests of the dispatch: every lane runs its command at once on the caller's thread.
    static std::unique_ptr<CommandLanes> inline_for_tests();

    // Queues `command` in `lane`; Lane::loop_thread means after everything posted
    // before it (after_all). False when the lane dropped it.
    bool post(Lane lane, std::function<void()> command);
    // Whether post() would take a command for `lane` now.
    bool has_room(Lane lane) const;

    // Runs `action` on one of the lanes' threads once everything posted to any
    // lane before it has run.
    void after_all(std::function<void()> action);

    std::unique_ptr<CommandThread> refresh_mode;  // refresh-mode choices and the restore at start
    std::unique_ptr<CommandThread> settings;      // 开机自启动, and what waits for every lane
    std::unique_ptr<CommandThread> website;       // 打开Ombrel壁纸网站

private:
    // The kinds of command that collapse: a newer one replaces one still waiting.
    static int collapsing_kind(Lane lane);
    CommandThread* thread_of(Lane lane) const;
};

}  // namespace ombrel
