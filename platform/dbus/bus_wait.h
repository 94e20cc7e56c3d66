#pragma once

#include <poll.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <optional>
#include <span>

#include "base/result.h"

namespace ombrel::platform::dbus {

// Waits until the bus has something to process, one of `others` is ready (their
// `revents` are set), or `deadline` passes; sd-bus's own deadlines (a pending
// call's timeout) end the wait too. With neither deadline it waits for good, so an
// idle loop does not wake up. A signal ends the wait early without an error.
// sd_bus_wait covers a loop that waits for the bus alone.
Status wait_for_bus(sd_bus* bus, std::span<pollfd> others,
                    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace ombrel::platform::dbus
