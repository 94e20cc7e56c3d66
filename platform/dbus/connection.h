#pragma once

#include <poll.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/dbus/handles.h"

// A connection to a bus: opening it, waiting on it, and the text of its failures.
namespace ombrel::platform::dbus {

// The text of a failed sd-bus call: the error's message, else its name, else the
// system's text for `result` (a negative errno value, as sd-bus returns them).
std::string bus_error_text(int result, const sd_bus_error* error = nullptr);

// How long a bus may take to answer the connection's hello.
inline constexpr std::chrono::milliseconds kOpenTimeout{5000};

// Connects to the user's session bus ($DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus) and waits for the bus to answer its hello, so a missing,
// refusing or stalled bus fails here, after `timeout` at the most.
Result<Bus> open_session_bus(std::chrono::milliseconds timeout = kOpenTimeout);

// Waits until the bus has something to process, one of `others` is ready (their
// `revents` are set), or `deadline` passes; sd-bus's own deadlines (a pending
// call's timeout) end the wait too. With neither deadline it waits for good, so an
// idle loop does not wake up. A signal ends the wait early without an error.
// sd_bus_wait covers a loop that waits for the bus alone.
Status wait_for_bus(sd_bus* bus, std::span<pollfd> others,
                    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace ombrel::platform::dbus
