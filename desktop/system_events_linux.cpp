#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.h"
#include "desktop/system_events.h"
#include "platform/dbus/connection.h"
#include "platform/dbus/handles.h"
#include "platform/dbus/name_ownership.h"
#include "platform/host_system.h"
#include "platform/this_process.h"
#include "platform/unique_fd.h"

namespace ombrel::desktop {

namespace {

using platform::dbus::Bus;
using platform::dbus::BusError;
using platform::dbus::Message;
using platform::dbus::NameOwner;
using platform::dbus::Slot;

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kNetworkManager = "org.freedesktop.NetworkManager";
constexpr const char* kNetworkManagerPath = "/org/freedesktop/NetworkManager";
// NM_STATE_CONNECTED_GLOBAL: a route to the internet.
constexpr std::uint32_t kConnectedGlobal = 70;
// A stalled bus must not hold the watch's start for sd-bus's default 25 seconds.
constexpr std::uint64_t kCallTimeoutUsec = 5'000'000;

// Whether a service is there or is started on demand by the bus.
bool bus_knows(sd_bus* bus, const char* name) {
    BusError error;
    Message reply;
    int owned = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           error.get(), reply.out(), "s", name) >= 0 &&
        sd_bus_message_read(reply.get(), "b", &owned) >= 0 && owned != 0)
        return true;
    BusError list_error;
    Message names;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ListActivatableNames", list_error.get(), names.out(), "") < 0)
        return false;
    char** listed = nullptr;
    if (sd_bus_message_read_strv(names.get(), &listed) < 0 || listed == nullptr) return false;
    bool found = false;
    for (char** each = listed; *each != nullptr; ++each) {
        if (std::strcmp(*each, name) == 0) found = true;
        std::free(*each);
    }
    std::free(listed);
    return found;
}

class SystemWatch {
public:
    explicit SystemWatch(SystemEventHandlers handlers) : handlers_(std::move(handlers)) {}

    void run() {
        std::vector<std::string> not_watched;
        std::string why;
        const int opened = sd_bus_open_system(bus_.out());
        if (opened < 0) {
            bus_.reset();
            not_watched.push_back("wake from sleep");
            why = "no system bus (" + platform::dbus::bus_error_text(opened) + ")";
        } else {
            sd_bus_set_method_call_timeout(bus_.get(), kCallTimeoutUsec);
            if (!watch_logind()) {
                not_watched.push_back("wake from sleep");
                why = "no logind on the system bus";
            }
            if (!watch_network_manager()) {
                // NetworkManager is not there: the kernel's own changes stand in for its state.
                if (!open_netlink(why)) not_watched.push_back("the network coming back");
            }
        }
        if (!bus_ && !open_netlink(why)) not_watched.push_back("the network coming back");
        if (!not_watched.empty()) {
            std::string what = not_watched.front();
            if (not_watched.size() > 1) what += " or " + not_watched.back();
            LOG_INFO("Not watching for {}: {}", what, why);
        }
        loop();
    }

private:
    // The matches name the services as senders, which keeps their broadcasts coming; any other client may
    // still send a signal straight to this connection, so each one is taken only from the name's owner.
    bool watch_logind() {
        if (!bus_knows(bus_.get(), kLogind) || !logind_owner_.follow(bus_.get(), kLogind)) return false;
        return sd_bus_match_signal(bus_.get(), logind_.out(), kLogind, "/org/freedesktop/login1",
                                   "org.freedesktop.login1.Manager", "PrepareForSleep", on_prepare_for_sleep,
                                   this) >= 0;
    }

    bool watch_network_manager() {
        if (!bus_knows(bus_.get(), kNetworkManager) || !network_manager_owner_.follow(bus_.get(), kNetworkManager))
            return false;
        return sd_bus_match_signal(bus_.get(), state_.out(), kNetworkManager, kNetworkManagerPath, kNetworkManager,
                                   "StateChanged", on_state_changed, this) >= 0 &&
               sd_bus_match_signal(bus_.get(), properties_.out(), kNetworkManager, kNetworkManagerPath,
                                   "org.freedesktop.DBus.Properties", "PropertiesChanged", on_properties_changed,
                                   this) >= 0;
    }

    bool open_netlink(std::string& why) {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE;
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            if (fd >= 0) ::close(fd);
            why += (why.empty() ? "" : "; ") + std::string("netlink: ") + platform::error_text(error);
            return false;
        }
        netlink_.adopt(fd);
        return true;
    }

    void loop() {
        for (;;) {
            if (bus_) {
                const int r = sd_bus_process(bus_.get(), nullptr);
                if (r > 0) continue;
                if (r < 0) {
                    // The bus went away (a restart of dbus): what it told is no longer told.
                    LOG_INFO("Not watching the system bus any more: {}", platform::dbus::bus_error_text(r));
                    logind_.reset();
                    state_.reset();
                    properties_.reset();
                    logind_owner_.stop();
                    network_manager_owner_.stop();
                    bus_.reset();
                }
            }
            if (!bus_ && !netlink_.valid()) return;
            pollfd netlink{netlink_.get(), POLLIN, 0};
            if (bus_) {
                if (!platform::dbus::wait_for_bus(bus_.get(), std::span<pollfd>(&netlink, netlink_.valid() ? 1 : 0)))
                    return;
            } else if (::poll(&netlink, 1, -1) < 0 && errno != EINTR) {
                return;
            }
            if (netlink_.valid() && (netlink.revents & POLLIN) != 0) read_netlink();
        }
    }

    // An address or a route that appeared may be a network that came back.
    void read_netlink() {
        alignas(nlmsghdr) char buffer[8192];
        bool came_up = false;
        for (;;) {
            const ssize_t got = ::recv(netlink_.get(), buffer, sizeof buffer, 0);
            if (got <= 0) break;
            auto left = static_cast<unsigned int>(got);
            for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, left);
                 message = NLMSG_NEXT(message, left)) {
                if (message->nlmsg_type == RTM_NEWADDR || message->nlmsg_type == RTM_NEWROUTE) came_up = true;
            }
        }
        if (came_up) handlers_.network_up();
    }

    static int on_prepare_for_sleep(sd_bus_message* message, void* self, sd_bus_error*) {
        auto& watch = *static_cast<SystemWatch*>(self);
        int going_to_sleep = 1;
        if (watch.logind_owner_.sent_by_owner(message) && sd_bus_message_read(message, "b", &going_to_sleep) >= 0 &&
            going_to_sleep == 0)
            watch.handlers_.woke();
        return 0;
    }

    static int on_state_changed(sd_bus_message* message, void* self, sd_bus_error*) {
        auto& watch = *static_cast<SystemWatch*>(self);
        std::uint32_t state = 0;
        if (watch.network_manager_owner_.sent_by_owner(message) && sd_bus_message_read(message, "u", &state) >= 0 &&
            state == kConnectedGlobal)
            watch.handlers_.network_up();
        return 0;
    }

    // PropertiesChanged(s interface, a{sv} changed, as invalidated): NetworkManager's State among the changes.
    static int on_properties_changed(sd_bus_message* message, void* self, sd_bus_error*) {
        auto& watch = *static_cast<SystemWatch*>(self);
        const char* interface = nullptr;
        if (!watch.network_manager_owner_.sent_by_owner(message) || sd_bus_message_read(message, "s", &interface) < 0 ||
            interface == nullptr || std::strcmp(interface, kNetworkManager) != 0)
            return 0;
        if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return 0;
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* name = nullptr;
            std::uint32_t state = 0;
            if (sd_bus_message_read(message, "s", &name) < 0) return 0;
            if (name != nullptr && std::strcmp(name, "State") == 0 &&
                sd_bus_message_read(message, "v", "u", &state) >= 0) {
                if (state == kConnectedGlobal) watch.handlers_.network_up();
            } else if (sd_bus_message_skip(message, "v") < 0) {
                return 0;
            }
            if (sd_bus_message_exit_container(message) < 0) return 0;
        }
        return 0;
    }

    SystemEventHandlers handlers_;
    Bus bus_;
    // Declared before the matches that consult them, so they outlive those matches.
    NameOwner logind_owner_;
    NameOwner network_manager_owner_;
    Slot logind_;
    Slot state_;
    Slot properties_;
    platform::UniqueFd netlink_;
};

}  // namespace

void watch_system_events(SystemEventHandlers handlers, const std::string& /*service_url*/) {
    // Lives, with its thread, until the process ends.
    auto* watch = new SystemWatch(std::move(handlers));
    try {
        platform::start_thread([watch] { watch->run(); }).detach();
    } catch (const std::system_error& error) {
        LOG_INFO("Not watching for wake from sleep or the network coming back: {}", error.what());
        delete watch;
    }
}

}  // namespace ombrel::desktop
