#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>

#include "base/result.h"

namespace ombrel::desktop {

// How long one D-Bus call of a picture method may take.
inline constexpr std::uint64_t kBusCallTimeoutMicroseconds = 30'000'000;

// A connection of its own to the user's session bus (DBUS_SESSION_BUS_ADDRESS,
// else $XDG_RUNTIME_DIR/bus), flushed and closed when the object goes. The
// picture methods open one per picture, so the program holds no bus in between.
class SessionBus {
public:
    // Fails with "cannot connect to the session bus: {}".
    static Result<SessionBus> connect();

    SessionBus(SessionBus&& other) noexcept : bus_(other.bus_) { other.bus_ = nullptr; }
    SessionBus& operator=(SessionBus&&) = delete;
    SessionBus(const SessionBus&) = delete;
    ~SessionBus();

    sd_bus* get() const { return bus_; }

private:
    explicit SessionBus(sd_bus* bus) : bus_(bus) {}
    sd_bus* bus_;
};

// A failed call's text: the error's message, else its name, else the system's
// text for `code` (a negative errno value).
std::string bus_error_text(const sd_bus_error& error, int code);

// Frees an sd_bus_error and an sd_bus_message at the end of a scope.
struct BusCall {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;

    BusCall() = default;
    BusCall(const BusCall&) = delete;
    BusCall& operator=(const BusCall&) = delete;
    ~BusCall() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
};

}  // namespace ombrel::desktop
