#pragma once

// Objective-C++ only: notices through the system's user notifications.

#include "shell/notice.h"

namespace ombrel::shell::cocoa {

// Hands the notice to the main thread and returns at once. There it goes to the
// User Notifications framework from macOS 10.14 (permission is asked when the
// first notice is due, and asked again only if the user has not answered yet),
// before that to NSUserNotificationCenter. A click on a notice opens, on the main
// thread, its action URL or the Login Items pane it names. Never a window or an
// alert: where the system refuses or cannot show notices (a program outside an app
// bundle), a log line says so and the notice is dropped.
void post_user_notice(const Notice& notice);

// Makes this program the delegate of the notification centre it posts through, so that a
// click on a notice (also one of an earlier run) reaches it: called on the main thread
// before launching finishes, as the centre asks. Nothing happens for a program the
// centres do not serve (no bundle identifier).
void take_notice_clicks();

// Whether the system took the notices posted so far: posts handed to it, and
// posts refused or dropped. Main thread; for inspection.
struct NoticeCounts {
    int delivered = 0;
    int dropped = 0;
};
NoticeCounts user_notice_counts();

}  // namespace ombrel::shell::cocoa
