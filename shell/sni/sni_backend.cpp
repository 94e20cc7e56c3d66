#include "shell/sni/sni_backend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "base/log.h"
#include "platform/error_text.h"
#include "shell/end_process.h"
#include "shell/sni/pixmaps.h"

namespace ombrel::shell::sni {

namespace {

// poll()'s timeout for sd-bus's next deadline (an absolute CLOCK_MONOTONIC time
// in microseconds, UINT64_MAX for none): -1 waits without a limit.
int poll_timeout_ms(sd_bus* bus) {
    std::uint64_t deadline = 0;
    if (sd_bus_get_timeout(bus, &deadline) < 0 || deadline == UINT64_MAX) return -1;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t now_us =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    if (deadline <= now_us) return 0;
    const std::uint64_t wait_ms = (deadline - now_us + 999) / 1000;
    return wait_ms > 60000 ? 60000 : static_cast<int>(wait_ms);
}

}  // namespace

SniBackend::SniBackend(Bus bus, ItemDescription description)
    : bus_(std::move(bus)), description_(std::move(description)) {}

Status SniBackend::create_tray(const Icon& image, const MenuModel& menu) {
    if (item_) return make_error("a tray icon already exists");
    auto pixmaps = pixmaps_from_icon(image);
    if (pixmaps.empty())
        return make_error(format_message("invalid tray icon: {}x{} pixels in {} bytes", image.width, image.height,
                                         image.rgba.size()));

    auto menu_object = std::make_unique<DbusMenu>();
    auto set = menu_object->set_menu(menu);
    if (!set) return set.error_record();
    auto exported = menu_object->export_on(bus_.get());
    if (!exported) return make_error("cannot export the tray menu: " + exported.error());

    auto item = std::make_unique<StatusNotifierItem>(description_, std::move(pixmaps), DbusMenu::kPath);
    exported = item->export_on(bus_.get());
    if (!exported) return make_error("cannot export the tray icon: " + exported.error());

    const std::string item_name = item_bus_name(::getpid(), 1);
    const auto claimed = claim_bus_name(bus_.get(), item_name);
    if (!claimed) return make_error("cannot own " + item_name + ": " + claimed.error());
    if (claimed.value() == NameClaim::taken) return make_error(item_name + " is owned by another connection");

    menu_ = std::move(menu_object);
    item_ = std::move(item);
    const auto registered = watcher_.start(bus_.get(), item_name);
    if (!registered) return make_error("cannot register the tray icon: " + registered.error());
    // Out now, so the icon shows while the set-up step goes on.
    sd_bus_flush(bus_.get());
    return {};
}

Status SniBackend::set_menu(const MenuModel& menu) {
    if (!menu_) return make_error("no tray icon");
    return menu_->set_menu(menu);
}

void SniBackend::dispatch_bus() {
    for (;;) {
        const int r = sd_bus_process(bus_.get(), nullptr);
        if (r == 0) return;
        if (r > 0) continue;
        if (r == -ECONNRESET || r == -ENOTCONN) {
            // The session is ending: nothing can reach the menu any more.
            LOG_ERROR("Lost the session bus: {}", bus_error_text(r));
            exit(1);
        }
        LOG_ERROR("tray shell: {}", bus_error_text(r));
        return;
    }
}

void SniBackend::run(std::function<void()> on_ready, std::function<void(const std::string& id)> on_click) {
    // SIGINT and SIGTERM end the process from their handler, installed at start, busy or not.
    on_ready();

    for (;;) {
        dispatch_bus();
        if (menu_) {
            const auto clicked = menu_->take_clicked();
            for (const auto& id : clicked) on_click(id);
            if (!clicked.empty()) continue;  // a command may have queued messages
        }

        pollfd bus_fd{sd_bus_get_fd(bus_.get()), 0, 0};
        const int events = sd_bus_get_events(bus_.get());
        bus_fd.events = static_cast<short>(events > 0 ? events : POLLIN);
        const int ready = ::poll(&bus_fd, 1, poll_timeout_ms(bus_.get()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            LOG_ERROR("tray shell: poll failed: {}", platform::error_text(errno));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
    }
}

void SniBackend::exit(int code) {
    sd_bus_flush(bus_.get());
    end_process(code);
}

}  // namespace ombrel::shell::sni
