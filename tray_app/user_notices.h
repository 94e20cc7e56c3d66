#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "base/result.h"
#include "shell/backend.h"
#include "shell/notice.h"

namespace ombrel {

// The failures a user can fix and must hear about, not only read in the log.
enum class NoticeReason {
    permission_refused,      // macOS refused the Apple events that set the picture
    picture_refused,         // the system refused the picture: access denied, a policy, a locked setting
    no_desktop_method,       // no way of setting the picture applies on this desktop
    choice_not_saved,        // the refresh-mode choice holds now but not after a restart
    login_item_not_enabled,  // launch at login could not be switched on
    disk_full,               // today's picture cannot be stored, and no old picture of ours can make room
};

inline constexpr std::size_t kNoticeReasons = 6;

// What an unsaved refresh-mode choice did all the same, and why it was not saved:
// the notice claims only what holds.
enum class UnsavedChoice {
    picture_in_effect,  // its picture is set; the settings file could not be written
    this_run_only,      // nothing set (refresh off, or the update failed); the file could not be written
    no_home,            // there is no usable home folder to keep the file in
};

// Where macOS lets the user allow the app's Apple events again: Privacy & Security
// › Automation in System Settings (System Preferences before macOS 13).
inline constexpr const char* kAutomationSettingsUrl =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

// The notice of a reason, in Chinese like the menu. `no_desktop_help` is the
// edition's advice for a desktop none of its methods serves; `cause` the kind of
// the error that raised it: launch at login refused by the system (switched off
// under Login Items) has advice of its own; `unsaved` what an unsaved choice did.
shell::Notice notice_for(NoticeReason reason, const std::string& no_desktop_help, ErrorKind cause = ErrorKind::failed,
                         UnsavedChoice unsaved = UnsavedChoice::this_run_only);
inline shell::Notice notice_for(NoticeReason reason, const std::string& no_desktop_help, UnsavedChoice unsaved) {
    return notice_for(reason, no_desktop_help, ErrorKind::failed, unsaved);
}

// Tells the user each reason once: a reason already told stays quiet until it
// has cleared (what failed has worked since) and then comes back. Callable from
// the command thread and the refresh workers alike.
class UserNotices {
public:
    // A refused picture is told as `picture_refused_as`: the general reason, or one
    // whose text says where this system lets the user allow it (macOS: permission_refused).
    UserNotices(shell::Backend& backend, std::string no_desktop_help,
                NoticeReason picture_refused_as = NoticeReason::picture_refused)
        : backend_(backend), no_desktop_help_(std::move(no_desktop_help)), picture_refused_as_(picture_refused_as) {}

    void raise(NoticeReason reason, ErrorKind cause = ErrorKind::failed);
    void clear(NoticeReason reason);

    // A refresh-mode choice whose settings file could not be written.
    void choice_not_saved(UnsavedChoice unsaved);

    // What a try at setting the picture says about the picture's two reasons.
    void picture_outcome(const Status& set);

    // What a try at storing a downloaded picture says about the disk.
    void storage_outcome(const Status& stored);

private:
    shell::Backend& backend_;
    std::string no_desktop_help_;
    NoticeReason picture_refused_as_;
    std::mutex mutex_;
    std::array<bool, kNoticeReasons> told_{};
    UnsavedChoice unsaved_ = UnsavedChoice::this_run_only;  // the text of the next choice_not_saved
};

}  // namespace ombrel
