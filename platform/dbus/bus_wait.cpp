#include "platform/dbus/bus_wait.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/dbus/bus_error_text.h"
#include "platform/error_text.h"

namespace ombrel::platform::dbus {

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
