#pragma once

#include <cstdint>

#include "base/result.h"
#include "platform/dbus/handles.h"

namespace ombrel::desktop {

// How long one D-Bus call of a picture method may take.
inline constexpr std::uint64_t kBusCallTimeoutMicroseconds = 30'000'000;

// A connection of its own to the user's session bus, its calls limited to
// kBusCallTimeoutMicroseconds. The picture methods open one per picture, so the
// program holds no bus in between. Fails with "cannot connect to the session bus: {}".
Result<platform::dbus::Bus> connect_session_bus();

}  // namespace ombrel::desktop
