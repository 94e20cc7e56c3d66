#include "shell/sni/sni_backend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "base/log.h"
#include "platform/dbus/connection.h"
#include "platform/dbus/name_ownership.h"
#include "shell/end_process.h"
#include "shell/sni/bus_names.h"
#include "shell/sni/pixmaps.h"

namespace ombrel::shell::sni {

namespace {

// Item names tried before the item goes without one.
constexpr int kItemNameSerials = 16;

using platform::dbus::bus_error_text;
using platform::dbus::NameClaim;

// Takes the first free org.kde.StatusNotifierItem-<pid>-<n>, the name hosts that
// look for items on the bus know them by. The names are easy to guess, so another
// connection may own one first; when all are taken the item goes without.
Status claim_item_name(sd_bus* bus) {
    for (int serial = 1; serial <= kItemNameSerials; ++serial) {
        const std::string name = item_bus_name(::getpid(), serial);
        const auto claimed = platform::dbus::claim_bus_name(bus, name);
        if (!claimed) return make_error("cannot own " + name + ": " + claimed.error());
        if (claimed.value() == NameClaim::owned) return {};
    }
    return {};
}

// The name the item registers under: the connection's unique name. GNOME Shell's
// AppIndicator extension watches a well-known name it is given and, when its first
// answer about the name comes after the item's properties, forgets the item's Id and
// Menu and drops the item a second later; for a unique name it keeps what it read.
Result<std::string> registration_name(sd_bus* bus) {
    const char* unique = nullptr;
    const int r = sd_bus_get_unique_name(bus, &unique);
    if (r < 0) return make_error(bus_error_text(r));
    return std::string(unique);
}

}  // namespace

SniBackend::SniBackend(platform::dbus::Bus bus, ItemDescription description)
    : bus_(std::move(bus)),
      description_(std::move(description)),
      notices_(NoticeSender{description_.title, description_.icon_name, description_.icon_name}) {}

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

    if (auto claimed = claim_item_name(bus_.get()); !claimed) return claimed;
    const auto item_name = registration_name(bus_.get());
    if (!item_name) return item_name.error_record();

    menu_ = std::move(menu_object);
    item_ = std::move(item);
    const auto registered = watcher_.start(bus_.get(), item_name.value());
    if (!registered) return make_error("cannot register the tray icon: " + registered.error());
    // Out now, so the icon shows while the set-up step goes on.
    sd_bus_flush(bus_.get());
    return {};
}

bool SniBackend::on_loop_thread() const {
    return loop_running_.load(std::memory_order_acquire) && std::this_thread::get_id() == loop_thread_;
}

Status SniBackend::set_menu(const MenuModel& menu) {
    if (!loop_running_.load(std::memory_order_acquire) || on_loop_thread()) return replace_menu(menu);
    return handoff_.hand_over(menu);
}

Status SniBackend::replace_menu(const MenuModel& menu) {
    if (!menu_) return make_error("no tray icon");
    return menu_->set_menu(menu);
}

void SniBackend::show_notice(const Notice& notice) { notices_.post(notice); }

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
    loop_thread_ = std::this_thread::get_id();
    loop_running_.store(true, std::memory_order_release);
    on_ready();

    pollfd others[] = {{handoff_.fd(), POLLIN, 0}, {notices_.fd(), POLLIN, 0}};
    pollfd& handed_over = others[0];
    pollfd& noticed = others[1];
    // Notices posted before the loop ran wait in the queue: send them now.
    noticed.revents = POLLIN;
    for (;;) {
        dispatch_bus();
        if (handed_over.revents != 0) {
            handoff_.apply_waiting([this](const MenuModel& menu) { return replace_menu(menu); });
            handed_over.revents = 0;
        }
        if (noticed.revents != 0) {
            notices_.send_waiting(bus_.get());
            noticed.revents = 0;
            continue;  // the calls are queued on the bus: write them out first
        }
        watcher_.on_time(WatcherRegistration::Clock::now());
        if (menu_) {
            const auto clicked = menu_->take_clicked();
            for (const auto& id : clicked) on_click(id);
            if (!clicked.empty()) continue;  // a command may have queued messages
        }
        const auto waited = platform::dbus::wait_for_bus(bus_.get(), others, watcher_.deadline());
        if (!waited) {
            LOG_ERROR("tray shell: poll failed: {}", waited.error());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

void SniBackend::exit(int code) {
    if (on_loop_thread()) sd_bus_flush(bus_.get());
    end_process(code);
}

}  // namespace ombrel::shell::sni
