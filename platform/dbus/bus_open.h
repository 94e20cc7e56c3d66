#pragma once

#include <chrono>

#include "base/result.h"
#include "platform/dbus/handles.h"

namespace ombrel::platform::dbus {

// How long a bus may take to answer the connection's hello.
inline constexpr std::chrono::milliseconds kOpenTimeout{5000};

// Connects to the user's session bus ($DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus) and waits for the bus to answer its hello, so a missing,
// refusing or stalled bus fails here, after `timeout` at the most.
Result<Bus> open_session_bus(std::chrono::milliseconds timeout = kOpenTimeout);

}  // namespace ombrel::platform::dbus
