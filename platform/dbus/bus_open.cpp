#include "platform/dbus/bus_open.h"

#include <cerrno>
#include <cstdint>

#include "platform/dbus/bus_error_text.h"

namespace ombrel::platform::dbus {

namespace {

// Starting a connection only queues the authentication and the hello; this
// drives them until the bus has answered. sd-bus would wait for its own
// authentication timeout (90 s) on a bus that accepts the connection and then
// says nothing.
Result<Bus> wait_until_ready(Bus bus, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const auto give_up = [&bus](int r) {
        // Closed first: flushing a connection that never got ready would wait for it again.
        sd_bus_close(bus.get());
        return make_error(bus_error_text(r));
    };
    for (;;) {
        int r = sd_bus_is_ready(bus.get());
        if (r > 0) return bus;
        if (r < 0) return give_up(r);
        r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) return give_up(r);
        if (r > 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return give_up(-ETIMEDOUT);
        r = sd_bus_wait(bus.get(), static_cast<std::uint64_t>(left.count()));
        if (r < 0 && r != -EINTR) return give_up(r);
    }
}

}  // namespace

Result<Bus> open_session_bus(std::chrono::milliseconds timeout) {
    Bus bus;
    const int r = sd_bus_open_user(bus.out());
    if (r < 0) return make_error(bus_error_text(r));
    return wait_until_ready(std::move(bus), timeout);
}

}  // namespace ombrel::platform::dbus
