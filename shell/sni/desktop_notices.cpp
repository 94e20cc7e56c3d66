/*
 * Carries notices from other threads to the bus loop and sends each as an asynchronous Notify
 * call. Posting fills a queue under a mutex and raises an eventfd; the loop clears the eventfd,
 * takes the whole queue and makes the calls. Only the loop's side touches the bus, and failures
 * end in the log instead of reaching the poster.
 */
#include "shell/sni/desktop_notices.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "base/log.h"
#include "platform/dbus/connection.h"
#include "platform/dbus/handles.h"

namespace ombrel::shell::sni {

namespace {

using platform::dbus::bus_error_text;
using platform::dbus::Message;

// The server decides how long a notice stays.
constexpr std::int32_t kServerDefaultTimeout = -1;
// "normal" among the urgency levels of the notification protocol.
constexpr std::uint8_t kNormalUrgency = 1;

int on_notify_answer(sd_bus_message* reply, void* /*userdata*/, sd_bus_error* /*error*/) {
    // An error may come without a message text, in which case its name is logged.
    if (const sd_bus_error* failed = sd_bus_message_get_error(reply); failed != nullptr)
        LOG_WARN("No notice shown (no notification server?): {}",
                 failed->message != nullptr ? failed->message : failed->name);
    return 0;
}

int append_hints(sd_bus_message* m, const NoticeSender& sender) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "urgency", "y", kNormalUrgency);
    // An empty entry name leaves the hint out instead of sending an empty string.
    if (r >= 0 && !sender.desktop_entry.empty())
        r = sd_bus_message_append(m, "{sv}", "desktop-entry", "s", sender.desktop_entry.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

int send_notify(sd_bus* bus, const NoticeSender& sender, const Notice& notice) {
    Message call;
    // The appends below add up to Notify's signature, susssasa{sv}i, so their order is fixed. The
    // 0 after the application name asks for a new notice instead of replacing one.
    int r = sd_bus_message_new_method_call(bus, call.out(), DesktopNotices::kService, DesktopNotices::kPath,
                                           DesktopNotices::kService, "Notify");
    if (r >= 0)
        r = sd_bus_message_append(call.get(), "susss", sender.app_name.c_str(), std::uint32_t{0}, sender.icon.c_str(),
                                  notice.title.c_str(), notice.body.c_str());
    // No actions: what to do is in the text.
    if (r >= 0) r = sd_bus_message_append(call.get(), "as", 0);
    if (r >= 0) r = append_hints(call.get(), sender);
    if (r >= 0) r = sd_bus_message_append(call.get(), "i", kServerDefaultTimeout);
    // The answer is handled when it comes; the slot belongs to the bus (floating).
    if (r >= 0) r = sd_bus_call_async(bus, nullptr, call.get(), on_notify_answer, nullptr, 0);
    return r;
}

}  // namespace

DesktopNotices::DesktopNotices(NoticeSender sender)
    : sender_(std::move(sender)), fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DesktopNotices::~DesktopNotices() {
    if (fd_ >= 0) ::close(fd_);
}

void DesktopNotices::post(const Notice& notice) {
    // Without the descriptor the loop cannot be woken, and the queue would only grow.
    if (fd_ < 0) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(notice);
    }
    // The wake-up follows the queueing; the other way round, the loop could wake, find nothing and
    // leave the notice waiting.
    const std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void DesktopNotices::send_waiting(sd_bus* bus) {
    std::uint64_t count = 0;
    // Reading resets the counter, so three posts need one pass. It happens before the swap, so a
    // notice posted after the swap wakes the loop again.
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::deque<Notice> notices;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole queue keeps the lock short: posters do not wait while the calls are
        // sent.
        notices.swap(waiting_);
    }
    for (const Notice& notice : notices)
        if (const int r = send_notify(bus, sender_, notice); r < 0) LOG_WARN("No notice shown: {}", bus_error_text(r));
}

}  // namespace ombrel::shell::sni
