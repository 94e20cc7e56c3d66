#pragma once

// Objective-C++ only: notices through the system's user notifications.

#include "shell/notice.h"

namespace ombrel::shell::cocoa {

// Hands the notice to the main thread and returns at once. There it goes to the
// User Notifications framework from macOS 10.14 (permission is asked when the
// first notice is due, and asked again only if the user has not answered yet),
// before that to NSUserNotificationCenter. A click on a notice with an action URL
// opens that URL. Never a window or an alert: where the system refuses or cannot
// show notices, a log line says so and the notice is dropped.
void post_user_notice(const Notice& notice);

// Whether the system took the notices posted so far: posts handed to it, and
// posts refused or dropped. Main thread; for inspection.
struct NoticeCounts {
    int delivered = 0;
    int dropped = 0;
};
NoticeCounts user_notice_counts();

}  // namespace ombrel::shell::cocoa
