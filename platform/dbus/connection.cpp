#include "platform/dbus/connection.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/host_system.h"

namespace ombrel::platform::dbus {

std::string bus_error_text(int result, const sd_bus_error* error) {
    if (error != nullptr && error->message != nullptr && *error->message != '\0') return error->message;
    if (error != nullptr && error->name != nullptr && *error->name != '\0') return error->name;
    return error_text(-result);
}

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

namespace {

using std::chrono::microseconds;

// sd-bus's next deadline from now, or nothing. sd-bus gives an absolute
// CLOCK_MONOTONIC time in microseconds, UINT64_MAX for none.
std::optional<microseconds> bus_time_left(sd_bus* bus) {
    std::uint64_t at = 0;
    if (sd_bus_get_timeout(bus, &at) < 0 || at == UINT64_MAX) return std::nullopt;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto now_us =
        static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1'000u;
    return microseconds(at > now_us ? static_cast<std::int64_t>(at - now_us) : 0);
}

}  // namespace

Status wait_for_bus(sd_bus* bus, std::span<pollfd> others,
                    std::optional<std::chrono::steady_clock::time_point> deadline) {
    const int events = sd_bus_get_events(bus);
    if (events < 0) return make_error(bus_error_text(events));
    const int fd = sd_bus_get_fd(bus);
    if (fd < 0) return make_error(bus_error_text(fd));

    std::vector<pollfd> fds;
    fds.reserve(others.size() + 1);
    fds.push_back({fd, static_cast<short>(events > 0 ? events : POLLIN), 0});
    fds.insert(fds.end(), others.begin(), others.end());

    std::optional<microseconds> left = bus_time_left(bus);
    if (deadline) {
        const auto ours =
            std::max(microseconds(0), std::chrono::ceil<microseconds>(*deadline - std::chrono::steady_clock::now()));
        left = left ? std::min(*left, ours) : ours;
    }
    timespec timeout{};
    if (left) {
        timeout.tv_sec = static_cast<time_t>(left->count() / 1'000'000);
        timeout.tv_nsec = static_cast<long>(left->count() % 1'000'000) * 1'000;
    }
    const int ready = ::ppoll(fds.data(), fds.size(), left ? &timeout : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) return os_error(errno);
    for (std::size_t i = 0; i < others.size(); ++i) others[i].revents = ready > 0 ? fds[i + 1].revents : short{0};
    return {};
}

}  // namespace ombrel::platform::dbus
