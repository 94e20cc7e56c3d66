#pragma once

#include <systemd/sd-bus.h>

#include <deque>
#include <mutex>
#include <string>

#include "shell/notice.h"

namespace ombrel::shell::sni {

// Who the notices come from, as the notification server shows it.
struct NoticeSender {
    std::string app_name;       // the product's name
    std::string icon;           // an icon name from the theme (the installed icon), or empty
    std::string desktop_entry;  // the desktop entry's name without ".desktop", or empty
};

// Notices as org.freedesktop.Notifications.Notify calls, sent from the loop that
// owns the bus: any thread queues a notice and wakes the loop through an eventfd;
// the loop sends the calls without waiting for their answers. Without a
// notification server the bus answers with an error, which is logged; the log
// line that went with the notice is all the user gets then.
class DesktopNotices {
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    explicit DesktopNotices(NoticeSender sender);
    ~DesktopNotices();
    DesktopNotices(const DesktopNotices&) = delete;
    DesktopNotices& operator=(const DesktopNotices&) = delete;

    // The descriptor the loop waits on for reading; -1 when it could not be made
    // (notices are then only logged).
    int fd() const { return fd_; }

    // Any thread: queues the notice and returns.
    void post(const Notice& notice);

    // Loop's side: sends every notice queued so far on `bus`.
    void send_waiting(sd_bus* bus);

private:
    NoticeSender sender_;
    int fd_ = -1;
    std::mutex mutex_;
    std::deque<Notice> waiting_;
};

}  // namespace ombrel::shell::sni
